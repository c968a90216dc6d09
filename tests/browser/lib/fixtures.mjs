// One sandbox, one real session and one page per call, all removed when the test ends.

import { SETUP_PAGE, UNINSTALL_PAGE, openPage } from './browser.mjs';
import { startRelay } from './proxy.mjs';
import { Sandbox, startSetup, startUninstall } from './sessions.mjs';

async function open(t, browser, { name, prepare, environment, relay, start, viewport, ready, args, unixEnvironment }) {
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
    session = await start(sandbox, { environment: { ...environment, ...extra.environment }, args, unixEnvironment });
    if (relay) relayed = await startRelay(session.port);
    const opened = await openPage(browser, viewport);
    context = opened.context;
    await opened.page.goto(relayed ? relayed.url + new URL(session.url).search : session.url);
    await ready(opened.page);
    return { sandbox, session, relay: relayed, ...opened };
}

// The setup page of a --setup-no-browser session, once its first scan has answered.
// `prepare(sandbox)` may fill the sandbox first and return {environment} for the session. With
// `relay` the page is served through a recording relay (see proxy.mjs), given back as `relay`.
// `args` go to the program, `unixEnvironment` to its Wine process (see startWine).
export function openSetup(t, browser, { prepare, environment = {}, relay = false, args = [], unixEnvironment = {} } = {}) {
    return open(t, browser, {
        name: 'setup', prepare, environment, relay, start: startSetup, viewport: SETUP_PAGE, args, unixEnvironment,
        // The status says that the folder is being checked (in any language, a text ending in an
        // ellipsis) until the first scan answers.
        ready: (page) => page.waitForFunction(
            () => !document.getElementById('boardsStatus').textContent.endsWith('…')),
    });
}

// The uninstall page of an uninstall session run from a copy of the program in the sandbox.
export function openUninstall(t, browser, { prepare, environment = {}, relay = false, args = [], unixEnvironment = {} } = {}) {
    return open(t, browser, {
        name: 'uninstall', prepare, environment, relay, start: startUninstall, viewport: UNINSTALL_PAGE, args, unixEnvironment,
        ready: (page) => page.waitForLoadState('load'),
    });
}
