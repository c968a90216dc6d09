// The app windows of a scenario: the Chromium that the Edge stand-in opened for the N-th start,
// reached over the DevTools protocol as a user's browser would be seen, with no page of its own
// and window.close left as it is.

import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { waitFor } from './sessions.mjs';

// The window of the N-th start (1-based) of the Edge stand-in on this machine, once its page has
// loaded. `heartbeats` collects the times at which the page sent its heartbeats.
export async function attachWindow(machine, launch, { timeoutMs = 30000 } = {}) {
    const folder = path.join(machine.chromiumFolder, `launch-${launch}`);
    const port = await waitFor(`the DevTools port of window ${launch}`, async () => {
        const text = await readFile(path.join(folder, 'profile', 'DevToolsActivePort'), 'utf8').catch(() => '');
        const first = text.split('\n')[0];
        return /^\d+$/.test(first) ? Number(first) : undefined;
    }, timeoutMs);
    const pid = Number((await readFile(path.join(folder, 'pid'), 'utf8')).trim());
    const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
    const context = browser.contexts()[0];
    const page = await waitFor(`the page of window ${launch}`,
                               () => context.pages().find((p) => p.url().startsWith('http://127.0.0.1:')),
                               timeoutMs);
    await page.waitForLoadState('load');
    const heartbeats = [];
    page.on('request', (request) => {
        if (new URL(request.url()).pathname.endsWith('/heartbeat')) heartbeats.push(Date.now());
    });
    let closedAt;
    const closed = new Promise((resolve) => page.once('close', () => resolve((closedAt = Date.now()))));
    return {
        browser,
        page,
        pid,
        heartbeats,
        closed,
        get closedAt() {
            return closedAt;
        },
    };
}

// The window's outer size as the browser reports it, two ways: the window manager's bounds
// through DevTools, and the page's own outerWidth and outerHeight.
export async function windowSize({ page }) {
    const session = await page.context().newCDPSession(page);
    const { bounds } = await session.send('Browser.getWindowForTarget');
    await session.detach();
    const outer = await page.evaluate(() => ({ width: outerWidth, height: outerHeight }));
    return { bounds: { width: bounds.width, height: bounds.height }, outer };
}

// Closes the window as its close box does: the browser closes the page's target, which runs the
// page's unload handlers, and, the window being its last one, then exits.
export async function closeWindow({ browser, page }) {
    const session = await browser.newBrowserCDPSession();
    const { targetInfos } = await session.send('Target.getTargets');
    const target = targetInfos.find((t) => t.type === 'page' && t.url === page.url());
    await session.send('Target.closeTarget', { targetId: target.targetId });
}

// Resolves once the window is gone: the page's target closed and the browser exited, so that
// DevTools no longer answers.
export async function windowGone(window, timeoutMs = 10000) {
    const closed = await Promise.race([window.closed.then(() => true),
                                       new Promise((resolve) => setTimeout(resolve, timeoutMs, false).unref())]);
    if (!closed) throw new Error('the window did not close');
    await waitFor('the browser to exit', () => (window.browser.isConnected() ? undefined : true), timeoutMs);
}
