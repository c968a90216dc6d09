// Debian's Chromium driven by Playwright, with the sizes of the two app windows and of the pages
// in them.

import { accessSync, constants } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { withoutKey } from './proxy.mjs';

export const SETUP_WINDOW = { width: 560, height: 640 };
export const UNINSTALL_WINDOW = { width: 540, height: 520 };
// The window size that a session asks for is the outer size. Edge on Windows keeps 8 px resize
// borders at the left, right and bottom and a 31 px caption at the top (at 100 % scale), so its
// page gets 16 px less width and 39 px less height than the window: the room the pages must fit.
export const EDGE_FRAME = { width: 16, height: 39 };
const pageOf = (window) => ({ width: window.width - EDGE_FRAME.width, height: window.height - EDGE_FRAME.height });
export const SETUP_PAGE = pageOf(SETUP_WINDOW);
export const UNINSTALL_PAGE = pageOf(UNINSTALL_WINDOW);

function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const folder of (process.env.PATH || '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            const candidate = path.join(folder || '.', name);
            try {
                accessSync(candidate, constants.X_OK);
                return candidate;
            } catch {}
        }
    }
    throw new Error('no Chromium on PATH; set CHROMIUM to the browser to use');
}

export function launchBrowser() {
    // Playwright adds --no-sandbox itself when it runs as root.
    return chromium.launch({
        executablePath: findChromium(),
        args: ['--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
    });
}

// A fresh context and page of the window's size. The page's window.close is replaced by a
// recorder: a window that a script did not open cannot close itself, and the tests only need to
// know that the page asked for it (window.__closeCalls, window.__closedAt). window.__startedAt is
// when the document began, on the clock of Date.now() here.
//
// `requests` collects every request the page sends, with the time it was seen in this process.
export async function openPage(browser, viewport) {
    const context = await browser.newContext({ viewport });
    const page = await context.newPage();
    await page.addInitScript(() => {
        window.__startedAt = Date.now();
        window.__closeCalls = 0;
        window.close = () => {
            window.__closeCalls += 1;
            window.__closedAt = Date.now();
        };
    });
    const requests = [];
    page.on('request', (request) => {
        const url = new URL(request.url());
        requests.push({
            method: request.method(),
            path: withoutKey(url.pathname + url.search).path,  // as the session's routes see it
            body: request.postData(),
            headers: request.headers(),
            type: request.resourceType(),
            at: Date.now(),
        });
    });
    return { context, page, requests };
}

// The requests of `list` whose path begins with `prefix`.
export function sent(list, prefix) {
    return list.filter((r) => r.path.startsWith(prefix));
}

// A route that keeps each request until the test lets it go: `release(reply)` fulfils the oldest
// waiting one (an object is sent as JSON), `abort()` fails it.
export async function holdRoute(page, pattern) {
    const waiting = [];
    const arrivals = [];
    await page.route(pattern, (route) => {
        waiting.push(route);
        arrivals.shift()?.();
    });
    return {
        get count() {
            return waiting.length;
        },
        arrived() {
            return waiting.length > 0 ? Promise.resolve() : new Promise((resolve) => arrivals.push(resolve));
        },
        async release({ status = 200, body = {}, contentType = 'application/json' } = {}) {
            await this.arrived();
            const route = waiting.shift();
            await route.fulfill({ status, contentType, body: typeof body === 'string' ? body : JSON.stringify(body) });
        },
        async abort() {
            await this.arrived();
            await waiting.shift().abort();
        },
    };
}

// Answers every request to the pattern at once with the JSON body and records the request bodies.
export async function answerRoute(page, pattern, reply, { status = 200 } = {}) {
    const bodies = [];
    await page.route(pattern, async (route) => {
        bodies.push(route.request().postData());
        const body = typeof reply === 'function' ? reply(route.request()) : reply;
        await route.fulfill({ status, contentType: 'application/json', body: JSON.stringify(body) });
    });
    return bodies;
}

// The requests to `prefix` in the first `ms` milliseconds of the page's life, once that time is
// over, each with its time since the start.
export async function sentInFirst(page, list, prefix, ms) {
    const start = await page.evaluate(() => window.__startedAt);
    const wait = start + ms + 150 - Date.now();
    if (wait > 0) await page.waitForTimeout(wait);
    return list.filter((r) => r.path.startsWith(prefix) && r.at <= start + ms)
        .map((r) => ({ ...r, since: r.at - start }));
}

// Resolves once no CSS transition or animation runs on the page, so that colours and sizes read
// from computed styles, and screenshots, show the end state.
export async function settle(page) {
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
}

export function computed(page, selector, properties) {
    return page.locator(selector).evaluate((element, names) => {
        const style = getComputedStyle(element);
        return Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name)]));
    }, properties);
}

// Gives the page back Chromium's own window.close (taken from a hidden frame of the page, since
// openPage replaced the page's) and adds a history entry, so that the page is what a browser tab
// opened on the address is: Chromium refuses to close a window with more than one entry that no
// script opened, and the call has no effect.
export async function asBrowserTab(page) {
    await page.evaluate(() => {
        const frame = document.createElement('iframe');
        frame.hidden = true;
        frame.title = 'close';
        document.body.append(frame);
        const close = frame.contentWindow.close;
        window.close = () => {
            window.__closeCalls += 1;
            close.call(window);
        };
        history.pushState(null, '', location.href);
    });
}
