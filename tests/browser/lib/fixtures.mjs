// One sandbox, one real session and one page per call, all removed when the test ends.

import { SETUP_WINDOW, UNINSTALL_WINDOW, openPage } from './browser.mjs';
import { startRelay } from './proxy.mjs';
import { Sandbox, startSetup, startUninstall } from './sessions.mjs';

async function open(t, browser, { name, prepare, environment, relay, start, viewport, ready }) {
    const sandbox = await Sandbox.create(name);
    let session;
    let context;
    let relayed;
    t.after(async () => {
        await context?.close().catch(() => {});
        await session?.stop();
        await relayed?.close();
        await sandbox.remove();
    });
    const extra = (await prepare?.(sandbox)) ?? {};
    session = await start(sandbox, { environment: { ...environment, ...extra.environment } });
    if (relay) relayed = await startRelay(session.port);
    const opened = await openPage(browser, viewport);
    context = opened.context;
    await opened.page.goto(relayed ? relayed.url : session.url);
    await ready(opened.page);
    return { sandbox, session, relay: relayed, ...opened };
}

// The setup page of a --setup-no-browser session, once its first scan has answered.
// `prepare(sandbox)` may fill the sandbox first and return {environment} for the session. With
// `relay` the page is served through a recording relay (see proxy.mjs), given back as `relay`.
export function openSetup(t, browser, { prepare, environment = {}, relay = false } = {}) {
    return open(t, browser, {
        name: 'setup', prepare, environment, relay, start: startSetup, viewport: SETUP_WINDOW,
        ready: (page) => page.waitForFunction(
            () => document.getElementById('boardsStatus').textContent !== 'Checking folder…'),
    });
}

// The uninstall page of an uninstall session run from a copy of the program in the sandbox.
export function openUninstall(t, browser, { prepare, environment = {}, relay = false } = {}) {
    return open(t, browser, {
        name: 'uninstall', prepare, environment, relay, start: startUninstall, viewport: UNINSTALL_WINDOW,
        ready: (page) => page.waitForLoadState('load'),
    });
}
