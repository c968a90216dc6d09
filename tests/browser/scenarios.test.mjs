// Scenarios as a new user lives them, on one machine, one after another: the downloaded setup is
// started under Wine with no port file, its window opens through the Edge stand-in in Chromium,
// and each step is checked in the window, on the page and on the machine (files, settings, what
// the PowerShell stand-in was asked to run, and the registry of the prefix).
//
// The story: a first install that starts the installed copy; setup again over three existing
// boards with a fresh start; Cancel on both pages changing nothing; the uninstall from the
// registry's uninstall command keeping the boards; the setup window closed by its close box; a
// reinstall and an uninstall that deletes everything, its window closed by the close box too.
//
// The PowerShell stand-in records the post-install script without running it, so after each
// install the test plays the script itself (scenario_script.mjs): the uninstall then meets the
// shortcuts and registry entries that a real install leaves.
//
// Screenshots of every step go to artifacts/scenarios/. With TESSARINE_UPDATE_SCREENSHOTS=1 the
// four that the README shows are copied to docs/screenshots/ as well.

import assert from 'node:assert/strict';
import { existsSync, statSync } from 'node:fs';
import { copyFile, mkdir, readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { artifactsDir } from './lib/audit.mjs';
import { settle } from './lib/browser.mjs';
import { auditWindow } from './lib/scenario_audit.mjs';
import { Machine, PRODUCT_KEYS, UNINSTALL_KEY, linuxPath } from './lib/scenario_machine.mjs';
import { readPostInstallScript } from './lib/scenario_script.mjs';
import { attachWindow, closeWindow, windowGone, windowSize } from './lib/scenario_window.mjs';
import { buildDir, repoRoot, waitFor, winPath } from './lib/sessions.mjs';

const CLEAN = '✓ Clean Tessarine workspace ready here.';
const FOUND_3 = 'Found 3 existing boards — your boards will be preserved.';
const KEPT = 'Tessarine has been uninstalled. Your board files have been preserved.';
const WIPED = 'Tessarine, shortcuts, and all board files have been removed.';
const BOARDS = ['Roadmap.tessarine', 'Garden plan.tessarine', 'Work/Sprint 12.tessarine'];

const shotsDir = path.join(artifactsDir, 'scenarios');
// The states whose page overflows this window's viewport (but would fit Edge's), for the report.
const overflows = [];
const docsShots = {
    'first-install-form': 'setup-form.png',
    'first-install-done': 'setup-installed.png',
    'uninstall-form': 'uninstall-form.png',
    'uninstall-done': 'uninstall-done.png',
};

// Keeps a picture of the window's page. With `audit` the state is also checked for scrolling and
// for accessibility problems (scenario_audit.mjs), and an overflow of this window's viewport is
// reported; a state that the page leaves after less than a second gets the plain picture only.
async function shot(page, name, { audit = true } = {}) {
    if (audit) {
        const overflow = await auditWindow(page, path.join(shotsDir, `${name}.png`), name);
        if (overflow.width || overflow.height) overflows.push(`${name}: ${overflow.width}x${overflow.height} px`);
    } else {
        try {
            await settle(page);
            await page.screenshot({ path: path.join(shotsDir, `${name}.png`) });
        } catch (error) {
            // A slow machine may let the page close its window first; its state was checked.
            if (!page.isClosed()) throw error;
            console.log(`# no picture of ${name}: the window had closed`);
            return;
        }
    }
    if (process.env.TESSARINE_UPDATE_SCREENSHOTS === '1' && docsShots[name]) {
        const folder = path.join(repoRoot, 'docs', 'screenshots');
        await mkdir(folder, { recursive: true });
        await copyFile(path.join(shotsDir, `${name}.png`), path.join(folder, docsShots[name]));
    }
}

// The loader library that this build embeds, named in its CMake cache.
async function webView2Loader() {
    const cache = await readFile(path.join(buildDir, 'CMakeCache.txt'), 'utf8');
    return readFile(/^TESSARINE_WEBVIEW2_LOADER:FILEPATH=(.*)$/m.exec(cache)[1]);
}

const text = (page, selector) => page.locator(selector).textContent();

async function checked(page, ids) {
    return Object.fromEntries(await Promise.all(ids.map(async (id) => [id, await page.isChecked(`#${id}`)])));
}

// The progress message of the success view, read as soon as it shows: the window closes itself
// 900 ms later.
async function installedMessage(page) {
    const handle = await page.waitForFunction(() => {
        const title = document.getElementById('progTitle').textContent;
        return title === 'Tessarine is installed!' && document.getElementById('progMsg').textContent;
    }, null, { timeout: 30000 });
    return handle.jsonValue();
}

// The page's first scan has answered.
const scanned = (page) => page.waitForFunction(
    () => document.getElementById('boardsStatus').textContent !== 'Checking folder…');

// Everything below a folder, relative to it, folders ending in a slash; null when it is missing.
async function tree(folder) {
    if (!existsSync(folder)) return null;
    const out = [];
    const walk = async (dir, rel) => {
        for (const entry of (await readdir(dir, { withFileTypes: true })).sort((a, b) => a.name.localeCompare(b.name))) {
            const name = rel ? `${rel}/${entry.name}` : entry.name;
            out.push(entry.isDirectory() ? `${name}/` : name);
            if (entry.isDirectory()) await walk(path.join(dir, entry.name), name);
        }
    };
    await walk(folder, '');
    return out;
}

// The window of an Edge start, checked for the size that the session asked for.
async function openedWindow(machine, launch, expected) {
    const launches = await machine.waitForEdgeLaunches(launch, 90000);
    const edge = launches[launch - 1];
    assert.ok(edge.args.includes(`--window-size=${expected.width},${expected.height}`), `Edge arguments: ${edge.args}`);
    assert.match(edge.app, /^http:\/\/127\.0\.0\.1:\d+\/\?key=[A-Za-z0-9_-]{22,}$/);
    const window = await attachWindow(machine, launch);
    assert.equal(window.page.url(), edge.app);
    // The window manager may add a frame; the sizes need only be close to what was asked.
    const size = await windowSize(window);
    for (const [how, got] of Object.entries(size)) {
        assert.ok(Math.abs(got.width - expected.width) <= 24 && Math.abs(got.height - expected.height) <= 40,
                  `window size by ${how}: ${JSON.stringify(got)}, asked for ${JSON.stringify(expected)}`);
    }
    window.edge = edge;
    return window;
}

// What the post-install script of the PowerShell run asks for, checked against the machine's
// folders: the three shortcuts (as the switches say) and the registry block.
function checkScript(machine, script, { desktop, startMenu }) {
    const program = winPath(machine.installedProgram);
    const icon = winPath(path.join(machine.installDir, 'Tessarine.ico'));
    const folder = winPath(machine.installDir);
    const shortcut = (file, args = '') => ({ path: /^[a-z]:\\/i.test(file) ? file : winPath(file), target: program,
                                             arguments: args, icon, workingDirectory: folder });
    const expected = [];
    if (desktop) expected.push(shortcut(machine.desktopShortcutWindows));
    if (startMenu) {
        expected.push(shortcut(path.join(machine.startMenuDir, 'Tessarine.lnk')),
                      shortcut(path.join(machine.startMenuDir, 'Uninstall Tessarine.lnk'), '--uninstall'));
    }
    assert.deepEqual(script.shortcuts, expected);
    assert.deepEqual(Object.keys(script.keys), [UNINSTALL_KEY, 'HKCU\\Software\\Classes\\.tessarine',
                                                 'HKCU\\Software\\Classes\\Tessarine.Board',
                                                 'HKCU\\Software\\Classes\\Tessarine.Board\\DefaultIcon',
                                                 'HKCU\\Software\\Classes\\Tessarine.Board\\shell\\open\\command']);
    const entry = script.keys[UNINSTALL_KEY];
    assert.deepEqual(
        [entry.DisplayName, entry.DisplayVersion, entry.InstallLocation, entry.DisplayIcon, entry.UninstallString,
         entry.QuietUninstallString],
        [{ type: 'string', value: 'Tessarine' }, { type: 'string', value: '1.0.0' }, { type: 'string', value: folder },
         { type: 'string', value: icon }, { type: 'string', value: `"${program}" --uninstall` },
         { type: 'string', value: `"${program}" --uninstall --keep-boards` }]);
    // The installed program's size in KiB, rounded down.
    const programSize = statSync(machine.installedProgram).size;
    assert.deepEqual(entry.EstimatedSize, { type: 'dword', value: Math.floor(programSize / 1024) },
                     `EstimatedSize of a program of ${programSize} bytes`);
    assert.deepEqual(script.keys['HKCU\\Software\\Classes\\.tessarine'], { '(Default)': { type: 'string', value: 'Tessarine.Board' } });
    assert.deepEqual(script.keys['HKCU\\Software\\Classes\\Tessarine.Board\\shell\\open\\command'],
                     { '(Default)': { type: 'string', value: `"${program}" "%1"` } });
    assert.equal(script.refreshesIcons, true);
}

// The last PowerShell run was setup's script, run from the temporary folder and deleted after.
async function lastScript(machine, runsBefore) {
    const runs = await machine.powershellRuns();
    assert.equal(runs.length, runsBefore + 1, 'one PowerShell run for the install');
    const run = runs.at(-1);
    // The script file is the install's own: the temporary folder, the prefix, a part of its own.
    assert.deepEqual(run.args.slice(0, 4), ['-NoProfile', '-ExecutionPolicy', 'Bypass', '-File']);
    const script = run.args[4] ?? '';
    const folder = winPath(machine.sandbox.temp) + '\\';
    assert.ok(script.startsWith(folder), `${script} in ${folder}`);
    assert.match(script.slice(folder.length), new RegExp(`^${machine.postInstallScriptPrefix}-[0-9a-f]+-[0-9a-f]+\\.ps1$`));
    assert.equal(existsSync(path.join(machine.sandbox.temp, path.win32.basename(script))), false,
                 'the script file is deleted after its run');
    return readPostInstallScript(run.script);
}

// What the script asks for, there after the install although the stand-in does not run the
// script: the program made it itself. Each shortcut file, and each registry value as reg.exe lists
// it.
async function madeAsAsked(machine, script) {
    for (const shortcut of script.shortcuts) {
        assert.equal(existsSync(linuxPath(shortcut.path)), true, `${shortcut.path} is made`);
    }
    for (const [key, values] of Object.entries(script.keys)) {
        const { status, output } = await machine.tool(['reg.exe', 'query', key]);
        assert.equal(status, 0, `reg query ${key}: ${output}`);
        const listed = {};
        for (const line of output.replaceAll('\r', '').split('\n')) {
            const match = /^\s+(.+?)\s{4}(REG_\w+)\s{4}(.*)$/.exec(line);
            if (match) listed[match[1]] = `${match[2]} ${match[3]}`;
        }
        const wanted = Object.fromEntries(Object.entries(values).map(([name, { type, value }]) =>
            [name, type === 'dword' ? `REG_DWORD 0x${value.toString(16)}` : `REG_SZ ${value}`]));
        assert.deepEqual(listed, wanted, key);
    }
}

// The uninstall command that Windows Settings would run, from the registry: program and arguments.
async function uninstallCommand(machine) {
    const { status, output } = await machine.tool(['reg.exe', 'query', UNINSTALL_KEY, '/v', 'UninstallString']);
    assert.equal(status, 0, `the uninstall entry is registered: ${output}`);
    const value = /UninstallString\s+REG_SZ\s+(.*)/.exec(output)[1].trim();
    const [, program, args] = /^"([^"]+)"\s*(.*)$/.exec(value);
    return { program, args: args.split(/\s+/).filter(Boolean) };
}

async function startUninstallFromSettings(machine) {
    const { program, args } = await uninstallCommand(machine);
    assert.equal(program, winPath(machine.installedProgram));
    assert.deepEqual(args, ['--uninstall']);
    return machine.start(program, args);
}

// What the product makes in the user's folders while it is used: its own data folder under
// LOCALAPPDATA, its settings folder and its browser profile in the temporary folder.
async function useTheApp(machine) {
    await machine.sandbox.addFiles(path.join(machine.sandbox.local, 'Tessarine'), ['Cache/index.bin']);
    await machine.sandbox.addFiles(machine.settingsDir, ['window.json']);
    await machine.sandbox.addFiles(path.join(machine.sandbox.temp, 'TessarineAppProfile'), ['Default/Preferences']);
}

// The machine's listing without the Edge profile, which every session prepares in the temporary
// folder before its window opens and leaves there (only the uninstall removes it).
async function listingOf(machine) {
    const profile = path.relative(machine.root, machine.edgeProfile) + '/';
    return (await machine.listing()).filter((line) => !line.startsWith(profile));
}

async function absentRegistry(machine) {
    const registry = await machine.registry();
    assert.deepEqual(registry, Object.fromEntries(PRODUCT_KEYS.map((key) => [key, null])));
}

async function ended(run, timeoutMs = 15000) {
    assert.equal(await run.ended(timeoutMs), true, `the program did not end; Wine said: ${run.output()}`);
    assert.equal(await run.exited, 0, `exit status; Wine said: ${run.output()}`);
}

describe('scenarios: one user installs, uses and removes Tessarine', () => {
    let machine;
    let launches = 0;
    before(async () => {
        await mkdir(shotsDir, { recursive: true });
        machine = await Machine.create();
        await machine.forgetRegistry();
    });
    afterEach(() => machine?.stopAll());
    after(async () => {
        if (overflows.length) console.log(`# overflow of Chromium's app window viewport: ${overflows.join('; ')}`);
        if (process.env.TESSARINE_KEEP_SCENARIO === '1') {
            await machine?.stopAll();
            console.log(`scenario machine kept at ${machine?.root}`);
        } else {
            await machine?.remove();
        }
    });

    test('first install: the proposed folders, every switch on, the success view, and the installed copy starts', { timeout: 120000 }, async () => {
        const setup = machine.start(machine.setupProgram);
        const window = await openedWindow(machine, ++launches, { width: 560, height: 640 });
        const { page } = window;
        assert.ok(window.edge.args.includes(`--user-data-dir=${winPath(machine.edgeProfile)}`));
        assert.equal(await page.title(), 'Install Tessarine');
        await scanned(page);
        assert.deepEqual(
            { install: await page.inputValue('#installDir'), boards: await page.inputValue('#boardsDir'),
              status: await text(page, '#boardsStatus'), fresh: await page.isVisible('#freshRow') },
            { install: winPath(machine.installDir), boards: winPath(machine.boardsDir), status: CLEAN, fresh: false });
        assert.deepEqual(await checked(page, ['mkDesktop', 'mkStartMenu', 'launchAfter']),
                         { mkDesktop: true, mkStartMenu: true, launchAfter: true });
        await shot(page, 'first-install-form');
        assert.equal(existsSync(machine.installDir), false);

        await page.getByRole('button', { name: 'Install Tessarine' }).click();
        assert.equal(await installedMessage(page), 'Launching Tessarine now…');
        await shot(page, 'first-install-done', { audit: false });
        await windowGone(window);
        await ended(setup);

        // The files: the setup program's own bytes as Tessarine.exe, the icon and the loader.
        assert.deepEqual(await readFile(machine.installedProgram), await readFile(machine.setupProgram));
        assert.deepEqual(await tree(machine.installDir), ['Tessarine.exe', 'Tessarine.ico', 'WebView2Loader.dll']);
        assert.deepEqual(await readFile(path.join(machine.installDir, 'Tessarine.ico')),
                         await readFile(path.join(repoRoot, 'assets', 'tessarine.ico')));
        assert.deepEqual(await readFile(path.join(machine.installDir, 'WebView2Loader.dll')), await webView2Loader());
        assert.deepEqual(await tree(machine.boardsDir), [], 'an empty boards folder');
        assert.equal(existsSync(machine.sandbox.settingsFile), false, 'the default boards folder is not recorded');
        // The script that PowerShell was given. The stand-in does nothing with it, so the program
        // has made what it asks for: the shortcuts and the registry values.
        const script = await lastScript(machine, 0);
        checkScript(machine, script, { desktop: true, startMenu: true });
        assert.deepEqual(await tree(machine.startMenuDir), ['Tessarine.lnk', 'Uninstall Tessarine.lnk']);
        await madeAsAsked(machine, script);

        // The installed copy was started and opened its own setup window.
        const all = await machine.waitForEdgeLaunches(++launches);
        assert.ok(all[1].args.includes('--window-size=560,640'));
        assert.notEqual(all[1].port, all[0].port);
        assert.equal(await machine.running(machine.installedProgram), true, 'the installed copy runs');
        const second = await attachWindow(machine, launches);
        assert.equal(await second.page.title(), 'Install Tessarine');
        await scanned(second.page);
        await shot(second.page, 'installed-copy-started', { audit: false });
        const app = new URL(all[1].app);
        await fetch(`${app.origin}/api/setup/close?explicit=1&key=${app.searchParams.get('key')}`, { method: 'POST' });
        await waitFor('the installed copy to end', async () => ((await machine.running(machine.installedProgram)) ? undefined : true), 15000);
        await second.browser.close();

        const registry = await machine.registry();
        assert.match(registry[UNINSTALL_KEY], /InstallLocation\s+REG_SZ\s+Z:\\/);
    });

    test('setup again over three existing boards: the page finds them, and a fresh start archives them', { timeout: 90000 }, async () => {
        await machine.sandbox.addFiles(machine.boardsDir, BOARDS);
        await useTheApp(machine);
        const psRuns = (await machine.powershellRuns()).length;
        const setup = machine.start(machine.setupProgram);
        const window = await openedWindow(machine, ++launches, { width: 560, height: 640 });
        const { page } = window;
        await scanned(page);
        assert.equal(await text(page, '#boardsStatus'), FOUND_3);
        assert.equal(await page.isVisible('#freshRow'), true);
        await page.locator('#startFresh').check();
        await page.locator('#launchAfter').uncheck();
        await shot(page, 'boards-found-fresh-start');

        const startedAt = Math.floor(Date.now() / 1000);
        await page.getByRole('button', { name: 'Install Tessarine' }).click();
        const message = await installedMessage(page);
        const finishedAt = Math.ceil(Date.now() / 1000);
        assert.equal(message, 'You can open Tessarine anytime from your Desktop or Start Menu.');
        await shot(page, 'fresh-start-done', { audit: false });
        await windowGone(window);
        await ended(setup);

        const backups = await readdir(path.join(machine.boardsDir, '.backups'));
        assert.equal(backups.length, 1, `backups: ${backups}`);
        const stamp = Number(/^pre-fresh-start-(\d+)$/.exec(backups[0])?.[1]);
        assert.ok(stamp >= startedAt && stamp <= finishedAt, `${backups[0]} made between ${startedAt} and ${finishedAt}`);
        assert.deepEqual(await tree(machine.boardsDir), [
            '.backups/', `.backups/${backups[0]}/`, `.backups/${backups[0]}/Garden plan.tessarine`,
            `.backups/${backups[0]}/Roadmap.tessarine`, `.backups/${backups[0]}/Work/`,
            `.backups/${backups[0]}/Work/Sprint 12.tessarine`, 'Personal/', 'Work/']);
        assert.equal(existsSync(machine.settingsDir), false, 'a fresh start clears the settings folder');
        assert.equal((await machine.edgeLaunches()).length, launches, 'without launching, no installed copy starts');
        const script = await lastScript(machine, psRuns);
        checkScript(machine, script, { desktop: true, startMenu: true });
        await madeAsAsked(machine, script);
    });

    test('Cancel on the setup page and on the uninstall page leaves the machine as it was', { timeout: 90000 }, async () => {
        const listing = await listingOf(machine);
        const registry = await machine.registry();
        assert.notEqual(registry[UNINSTALL_KEY], null);
        const psRuns = (await machine.powershellRuns()).length;

        const setup = machine.start(machine.setupProgram);
        const setupWindow = await openedWindow(machine, ++launches, { width: 560, height: 640 });
        await scanned(setupWindow.page);
        assert.equal(await text(setupWindow.page, '#boardsStatus'), CLEAN, 'the archived boards are not counted');
        await setupWindow.page.getByRole('button', { name: 'Cancel' }).click();
        await windowGone(setupWindow);
        await ended(setup);

        const uninstall = await startUninstallFromSettings(machine);
        const uninstallWindow = await openedWindow(machine, ++launches, { width: 540, height: 520 });
        await shot(uninstallWindow.page, 'uninstall-before-cancel', { audit: false });
        await uninstallWindow.page.getByRole('button', { name: 'Cancel' }).click();
        await windowGone(uninstallWindow);
        await ended(uninstall);
        const left = (await machine.processes()).filter((p) => !p.commandLine.includes(machine.chromiumFolder));
        assert.deepEqual(left, [], 'nothing runs on after a cancelled uninstall (no self-removal)');

        assert.deepEqual(await listingOf(machine), listing);
        assert.deepEqual(await machine.registry(), registry);
        assert.equal((await machine.powershellRuns()).length, psRuns, 'no PowerShell run');
    });

    test('uninstall from the registered command, keeping the boards: Close, then the install folder goes', { timeout: 90000 }, async () => {
        await useTheApp(machine);
        const psRuns = (await machine.powershellRuns()).length;
        const boards = await tree(machine.boardsDir);
        const uninstall = await startUninstallFromSettings(machine);
        const window = await openedWindow(machine, ++launches, { width: 540, height: 520 });
        const { page } = window;
        assert.ok(window.edge.args.includes(`--user-data-dir=${winPath(machine.edgeProfile)}`));
        assert.equal(await page.title(), 'Uninstall Tessarine');
        assert.equal(await text(page, '.folder'), winPath(machine.boardsDir));
        assert.equal(await page.locator('input[name=mode][value=keep]').isChecked(), true);
        await shot(page, 'uninstall-form');

        await page.getByRole('button', { name: 'Uninstall Tessarine' }).click();
        await page.waitForSelector('#doneView', { state: 'visible', timeout: 30000 });
        assert.deepEqual([await text(page, '#doneTitle'), await text(page, '#doneMsg')], ['Tessarine Uninstalled', KEPT]);
        await shot(page, 'uninstall-done');
        await page.getByRole('button', { name: 'Close' }).click();
        await windowGone(window);
        await ended(uninstall);
        await waitFor('the install folder to go', () => (existsSync(machine.installDir) ? undefined : true), 15000);

        assert.deepEqual(await tree(machine.boardsDir), boards, 'the boards and their backup stay');
        for (const gone of [machine.settingsDir, path.join(machine.sandbox.local, 'Tessarine'), machine.edgeProfile,
                            path.join(machine.sandbox.temp, 'TessarineAppProfile'), machine.desktopShortcut,
                            machine.startMenuDir]) {
            assert.equal(existsSync(gone), false, `${gone} is removed`);
        }
        assert.deepEqual(await tree(path.join(machine.sandbox.local, 'Programs')), []);
        assert.equal(existsSync(machine.setupProgram), true, 'the downloaded setup stays');
        await absentRegistry(machine);

        // Before the cleanup, the other running copies of the product were asked to stop.
        const runs = await machine.powershellRuns();
        assert.equal(runs.length, psRuns + 1);
        assert.deepEqual(runs.at(-1).args.slice(0, 2), ['-NoProfile', '-Command']);
        assert.match(runs.at(-1).args[2],
                     /^Get-Process -Name 'Tessarine' -ErrorAction SilentlyContinue \| Where-Object \{ \$_\.Id -ne \d+ \} \| Stop-Process -Force -ErrorAction SilentlyContinue$/);
    });

    test('the setup window closed by its close box, or its browser gone at once: the session ends by itself', { timeout: 90000 }, async (t) => {
        const psRuns = (await machine.powershellRuns()).length;
        const listing = await listingOf(machine);

        // The close box: the page's unload beacon, a bare close, ends the session at once, the
        // session being older than the 3 s in which it ignores one.
        const setup = machine.start(machine.setupProgram);
        const window = await openedWindow(machine, ++launches, { width: 560, height: 640 });
        await scanned(window.page);
        await waitFor('two heartbeats', () => (window.heartbeats.length >= 2 ? true : undefined), 10000);
        await closeWindow(window);
        await windowGone(window);
        await ended(setup, 20000);
        t.diagnostic(`closed by its close box: the session ended ${setup.endedAt - window.closedAt} ms after the window closed`);
        assert.ok(setup.endedAt - window.closedAt <= 3000, `ended ${setup.endedAt - window.closedAt} ms after the window closed`);

        // A browser that ends without unloading the page (killed, say) sends nothing: the session
        // ends by its idle rule 10 s after the last heartbeat, once its first 20 s are over.
        const again = machine.start(machine.setupProgram);
        const startedAt = Date.now();
        const killed = await openedWindow(machine, ++launches, { width: 560, height: 640 });
        await scanned(killed.page);
        await waitFor('a heartbeat 11 s after the start',
                      () => (killed.heartbeats.some((at) => at - startedAt >= 11000) ? true : undefined), 20000);
        await sleep(300);
        process.kill(-killed.pid, 'SIGKILL');
        await windowGone(killed);
        await ended(again, 20000);
        const idle = again.endedAt - killed.heartbeats.at(-1);
        t.diagnostic(`browser killed: the session ended ${idle} ms after the last heartbeat`);
        assert.ok(idle >= 9500 && idle <= 13000, `ended ${idle} ms after the last heartbeat`);

        assert.equal((await machine.powershellRuns()).length, psRuns);
        assert.deepEqual(await listingOf(machine), listing, 'nothing was installed or changed');
    });

    test('reinstall, then "Delete everything", its window closed by the close box: boards and program go', { timeout: 120000 }, async (t) => {
        const setup = machine.start(machine.setupProgram);
        const setupWindow = await openedWindow(machine, ++launches, { width: 560, height: 640 });
        await scanned(setupWindow.page);
        await setupWindow.page.locator('#launchAfter').uncheck();
        const psRuns = (await machine.powershellRuns()).length;
        await setupWindow.page.getByRole('button', { name: 'Install Tessarine' }).click();
        await windowGone(setupWindow);
        await ended(setup);
        assert.equal(existsSync(machine.installedProgram), true);
        await madeAsAsked(machine, await lastScript(machine, psRuns));
        await useTheApp(machine);
        assert.ok((await tree(machine.boardsDir)).length > 0, 'the boards folder still holds the archive');

        const uninstall = await startUninstallFromSettings(machine);
        const startedAt = Date.now();
        const window = await openedWindow(machine, ++launches, { width: 540, height: 520 });
        const { page } = window;
        await page.getByText('Delete everything (including all boards)').click();
        await shot(page, 'uninstall-wipe-chosen');
        await page.getByRole('button', { name: 'Uninstall Tessarine' }).click();
        await page.waitForSelector('#doneView', { state: 'visible', timeout: 30000 });
        assert.equal(await text(page, '#doneMsg'), WIPED);
        await shot(page, 'uninstall-wipe-done');
        assert.equal(existsSync(machine.boardsDir), false, 'the boards folder is gone');

        // The user reads the outcome for a while and then closes the window by its close box. The
        // page sends nothing then, so the session ends by its idle rule: 10 s after the last
        // heartbeat, the user having stayed past the first 10 of its 20 s of grace. Then the
        // program is removed.
        await waitFor('a heartbeat 11 s after the start',
                      () => (window.heartbeats.some((at) => at - startedAt >= 11000) ? true : undefined), 20000);
        await sleep(300);
        await closeWindow(window);
        await windowGone(window);
        await ended(uninstall, 20000);
        const idle = uninstall.endedAt - window.heartbeats.at(-1);
        t.diagnostic(`the session ended ${idle} ms after the last heartbeat, ${uninstall.endedAt - startedAt} ms after its start`);
        assert.ok(idle >= 9500 && idle <= 13000, `ended ${idle} ms after the last heartbeat`);
        await waitFor('the install folder to go', () => (existsSync(machine.installDir) ? undefined : true), 15000);

        assert.equal(existsSync(machine.boardsDir), false);
        for (const gone of [machine.settingsDir, path.join(machine.sandbox.local, 'Tessarine'), machine.desktopShortcut,
                            machine.startMenuDir]) {
            assert.equal(existsSync(gone), false, `${gone} is removed`);
        }
        await absentRegistry(machine);
    });
});
