// What each state of a real app window is checked for: a screenshot, no scrolling in the room
// that the window would give its page in Edge on Windows, and no serious or critical
// accessibility violation found by axe-core (the same check as audit.mjs, which looks at pages of
// that size).
//
// The window size that the session asks for is the outer size. Chromium here draws a frame of its
// own round an app window (56 px high, none at the sides), Edge on Windows another (EDGE_FRAME in
// browser.mjs). The scroll check therefore resizes this window for a moment until its page has the
// room Edge's would have, and the picture is taken at the window's real size before that.

import assert from 'node:assert/strict';
import { expectNoSeriousViolations } from './audit.mjs';
import { EDGE_FRAME, settle } from './browser.mjs';

async function sizes(page) {
    return page.evaluate(() => ({
        scrollHeight: document.scrollingElement.scrollHeight,
        scrollWidth: document.scrollingElement.scrollWidth,
        innerHeight,
        innerWidth,
        outerHeight,
        outerWidth,
    }));
}

// Gives the page's overflow of this window's own viewport, in CSS pixels, for the report.
export async function auditWindow(page, file, name) {
    await settle(page);
    await page.screenshot({ path: file });
    const here = await sizes(page);

    const session = await page.context().newCDPSession(page);
    const { windowId, bounds } = await session.send('Browser.getWindowForTarget');
    const room = { width: here.outerWidth - EDGE_FRAME.width, height: here.outerHeight - EDGE_FRAME.height };
    await session.send('Browser.setWindowBounds', {
        windowId,
        bounds: { width: bounds.width + room.width - here.innerWidth, height: bounds.height + room.height - here.innerHeight },
    });
    try {
        await page.waitForFunction(({ width, height }) => innerWidth === width && innerHeight === height, room, { timeout: 5000 });
        await settle(page);
        const inEdge = await sizes(page);
        assert.ok(inEdge.scrollHeight <= inEdge.innerHeight && inEdge.scrollWidth <= inEdge.innerWidth,
                  `${name}: the page would scroll in Edge's ${room.width}x${room.height}: ${JSON.stringify(inEdge)}`);
    } finally {
        await session.send('Browser.setWindowBounds', { windowId, bounds: { width: bounds.width, height: bounds.height } });
        await session.detach();
    }

    await expectNoSeriousViolations(page, name);
    return {
        width: Math.max(0, here.scrollWidth - here.innerWidth),
        height: Math.max(0, here.scrollHeight - here.innerHeight),
    };
}
