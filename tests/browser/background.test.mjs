// A page left in the background: its app window minimised, in Chromium as the Edge stand-in opens
// it (no Playwright on the page, whose focus emulation would keep it visible). Chromium's
// intensive throttling wakes the timers of a page that has been hidden for a while (five minutes,
// one for a loaded page in recent versions) about once a minute. Minimising is done as a window
// manager does it under X (the _NET_WM_STATE_HIDDEN state), since Xvfb has none of its own.
//
// The page is served through a recording relay (proxy.mjs), which gives the times at which the
// heartbeats reached the session.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { describe, test } from 'node:test';
import { startRelay } from './lib/proxy.mjs';
import { Machine } from './lib/scenario_machine.mjs';
import { repoRoot, waitFor } from './lib/sessions.mjs';

const run = promisify(execFile);
// Ten seconds of grace for a page still loading, and for a loaded one where Chromium takes the
// parameter. Debian's Chromium 156 gives a loaded page a fixed minute instead (measured: the
// heartbeats of a minimised page come every 2 s for 60 s, then once a minute), which is what the
// first test waits out.
const GRACE_FLAGS = 'IntensiveWakeUpThrottling:grace_period_seconds/10,' +
                    'QuickIntensiveWakeUpThrottlingAfterLoading:grace_period_seconds_loaded/10';

// One session of `args` on a fresh machine, its window opened through the relay in a Chromium
// with the shortened grace.
async function openBackgroundable(t, args) {
    const machine = await Machine.create();
    const folder = path.join(machine.root, 'window');
    const portFile = path.join(folder, 'session-port');
    const relay = await startRelay(() => Number(readFileSync(portFile, 'utf8')));
    t.after(async () => {
        await machine.remove();
        await relay.close();
    });
    const quote = (text) => `'${text.replaceAll("'", "'\\''")}'`;
    const chromium = path.join(machine.root, 'chromium-throttled.sh');
    await writeFile(chromium, `#!/bin/sh
exec chromium --enable-features=${GRACE_FLAGS} "$@"
`, { mode: 0o755 });
    // The session's port goes to the relay; the window opens the relay's address with the
    // session's key.
    await writeFile(machine.launcher, `#!/bin/sh
dir=${quote(folder)}
mkdir -p "$dir"
address=\${1#http://127.0.0.1:}
port=\${address%%/*}
printf '%s' "$port" >"$dir/session-port"
TESSARINE_CDP_PORT=0 TESSARINE_CHROMIUM=${quote(chromium)}
TESSARINE_CHROMIUM_PIDFILE="$dir/pid" TESSARINE_CHROMIUM_LOG="$dir/chromium.log"
export TESSARINE_CDP_PORT TESSARINE_CHROMIUM TESSARINE_CHROMIUM_PIDFILE TESSARINE_CHROMIUM_LOG
exec /bin/sh ${quote(path.join(repoRoot, 'tests', 'tools', 'open-chromium.sh'))} ${quote(relay.url)}"\${address#"$port"/}" "$2" "$3" "$dir/profile"
`, { mode: 0o755 });
    const session = machine.start(machine.setupProgram, args);
    const profile = path.join(folder, 'profile');
    const devtools = await waitFor('the window\'s DevTools port', async () => {
        const first = (await readFile(path.join(profile, 'DevToolsActivePort'), 'utf8').catch(() => '')).split('\n')[0];
        return /^\d+$/.test(first) ? `http://127.0.0.1:${first}` : undefined;
    }, 90000);
    const heartbeats = () => relay.seen.filter((r) => r.path.includes('/heartbeat'));
    await waitFor('the first heartbeat', () => (heartbeats().length ? true : undefined), 30000);
    const pid = Number(readFileSync(path.join(folder, 'pid'), 'utf8'));
    const display = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0')
        .find((v) => v.startsWith('DISPLAY='))?.slice('DISPLAY='.length);
    const env = { ...process.env, DISPLAY: display };
    // The window's X id: the top-level window with the page's title that this Chromium made.
    const { stdout } = await run('xwininfo', ['-root', '-tree'], { env });
    let windowId;
    for (const line of stdout.split('\n').filter((l) => / Tessarine": \(.*"Chromium"\)/.test(l))) {
        const id = line.trim().split(/\s+/)[0];
        const owner = await run('xprop', ['-id', id, '_NET_WM_PID'], { env });
        if (owner.stdout.trim().endsWith(` = ${pid}`)) windowId = id;
    }
    assert.ok(windowId, `no window of this Chromium in:\n${stdout}`);
    return {
        session,
        relay,
        heartbeats,
        minimise: () => run('xprop', ['-id', windowId, '-f', '_NET_WM_STATE', '32a', '-set', '_NET_WM_STATE', '_NET_WM_STATE_HIDDEN'], { env }),
        // As the close box does: the browser closes the page, which runs its unload handlers.
        close: async () => {
            const targets = await (await fetch(`${devtools}/json/list`)).json();
            const page = targets.find((target) => target.type === 'page' && target.url.startsWith(relay.url));
            await fetch(`${devtools}/json/close/${page.id}`);
        },
    };
}

// The longest time between two heartbeats that reached the session, in ms.
function longestGap(beats) {
    let longest = 0;
    for (let i = 1; i < beats.length; ++i) longest = Math.max(longest, beats[i].at - beats[i - 1].at);
    return longest;
}

describe('a page in the background', () => {
    test('a minimised setup window keeps its session through throttled heartbeats; its close box still ends it at once', { timeout: 240000 }, async (t) => {
        const window = await openBackgroundable(t, []);
        await window.minimise();
        const hiddenAt = Date.now();
        // Throttled, the timer fires about once a minute: wait for a heartbeat that came later than
        // the idle rule would have waited for the one before it.
        await waitFor('a heartbeat after a throttled gap', () => (longestGap(window.heartbeats()) > 11000 ? true : undefined), 170000)
            .catch((error) => {
                throw new Error(`${error.message}; session running: ${window.session.running}; ` +
                                `heartbeats at ${window.heartbeats().map((r) => r.at - hiddenAt)} ms`);
            });
        t.diagnostic(`longest gap between heartbeats: ${longestGap(window.heartbeats())} ms; heartbeats at ` +
                     `${window.heartbeats().map((r) => r.at - hiddenAt)} ms after the window was minimised`);
        assert.equal(window.session.running, true);
        assert.ok(window.heartbeats().some((r) => r.path.endsWith('?hidden=1')), 'the hidden page says so');

        const closedAt = Date.now();
        await window.close();
        // At once: well before the idle rule's 10 s (the program's exit under Wine may take a few
        // seconds on a loaded machine).
        const requests = () => window.relay.seen.filter((r) => r.at >= closedAt - 1000)
            .map((r) => `${r.at - closedAt} ms ${r.method} ${r.path}`).join(', ');
        assert.equal(await window.session.ended(20000), true, `the session ended; requests since: ${requests()}`);
        t.diagnostic(`ended ${window.session.endedAt - closedAt} ms after the close`);
        assert.ok(window.session.endedAt - closedAt < 8000, `the close box ends the session at once; requests since: ${requests()}`);
    });

    test('a minimised uninstall window closed by its close box ends its session by the usual idle rule', { timeout: 120000 }, async (t) => {
        const window = await openBackgroundable(t, ['--uninstall']);
        await window.minimise();
        await waitFor('a heartbeat of the hidden page', () => (window.heartbeats().some((r) => r.path.endsWith('?hidden=1')) ? true : undefined), 10000);
        // Past the session's first 20 s, so that its idle rule waits for the page alone.
        await sleep(Math.max(0, window.heartbeats()[0].at + 20000 - Date.now()));
        const closedAt = Date.now();
        await window.close();
        assert.equal(await window.session.ended(14000), true, 'the session ends a little over 10 s after the page went; ' +
                     `requests: ${window.relay.seen.map((r) => `${r.at - closedAt} ms ${r.method} ${r.path}`).join(', ')}`);
        t.diagnostic(`ended ${window.session.endedAt - closedAt} ms after the close`);
        assert.ok(window.relay.seen.some((r) => r.path === '/api/uninstall/heartbeat?gone=1'), 'the page said it was leaving');
    });
});
