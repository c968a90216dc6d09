// How the setup page keeps its session alive and lets it go: the heartbeat, the close beacon on
// unload and the Cancel button. The page is served through a relay that records what the session
// gets, since the beacon leaves the browser after the page is gone.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { auditState } from './lib/audit.mjs';
import { asBrowserTab, answerRoute, launchBrowser, sentInFirst } from './lib/browser.mjs';
import { openSetup } from './lib/fixtures.mjs';
import { waitFor } from './lib/sessions.mjs';

let browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

describe('setup page: session', () => {
    test('a heartbeat every 2 s, and the bare close beacon on unload ends the session', async (t) => {
        const { session, page, relay } = await openSetup(t, browser, { relay: true });
        const beats = await sentInFirst(page, relay.seen, '/api/setup/heartbeat', 4500);
        // Sent with cache: 'no-store', which the browser spells as these request headers.
        assert.deepEqual(beats.map((r) => [r.method, r.path, r.headers['cache-control'], r.headers.pragma]),
                         [['GET', '/api/setup/heartbeat', 'no-cache', 'no-cache'],
                          ['GET', '/api/setup/heartbeat', 'no-cache', 'no-cache']],
                         'two heartbeats in 4.5 s, past the cache');
        const times = beats.map((r) => r.since);
        assert.ok(Math.abs(times[0] - 2000) < 400 && Math.abs(times[1] - times[0] - 2000) < 300, `sent at ${times} ms`);
        assert.equal(relay.seen.filter((r) => r.path.startsWith('/api/setup/close')).length, 0);
        assert.equal(session.running, true);

        await page.goto('about:blank');
        const close = await waitFor('the close beacon',
                                    () => relay.seen.find((r) => r.path.startsWith('/api/setup/close')), 5000);
        assert.deepEqual([close.method, close.path, close.body], ['POST', '/api/setup/close', '']);
        assert.equal(await session.waitForExit(5000), true, 'a bare close after the first 3 s ends the session');
    });

    test('Cancel sends the explicit close and closes the window, also when the request fails', async (t) => {
        for (const fails of [false, true]) {
            const { session, page, relay } = await openSetup(t, browser, { relay: true });
            if (fails) await page.route('**/api/setup/close*', (route) => route.abort());
            await page.getByRole('button', { name: 'Cancel' }).click();
            await page.waitForFunction(() => window.__closeCalls === 1);
            const closes = relay.seen.filter((r) => r.path.startsWith('/api/setup/close'));
            if (fails) {
                assert.deepEqual(closes, []);
                assert.equal(session.running, true);
            } else {
                assert.deepEqual(closes.map((r) => [r.method, r.path]), [['POST', '/api/setup/close?explicit=1']]);
                assert.equal(await session.waitForExit(5000), true);
            }
        }
    });

    test('in a browser tab that stays open, Cancel and the close after an install leave a line saying so', async (t) => {
        const NOTE = 'You can close this tab now.';
        for (const row of [{ name: 'cancel', installed: false }, { name: 'installed', installed: true }]) {
            const { session, page } = await openSetup(t, browser);
            await asBrowserTab(page);
            assert.equal(await page.isVisible('#closeNote'), false, row.name);
            if (row.installed) {
                await answerRoute(page, '**/api/setup/install', { ok: true, launched: true });
                await page.getByRole('button', { name: 'Install Tessarine' }).click();
            } else {
                await page.getByRole('button', { name: 'Cancel' }).click();
            }
            await page.waitForSelector('#closeNote', { state: 'visible', timeout: 5000 });
            assert.equal(page.isClosed(), false, 'Chromium did not close the tab');
            assert.equal(await page.evaluate(() => [window.__closeCalls, window.closed].join()), '1,false');
            assert.equal(await page.textContent('#closeNote'), NOTE);
            assert.equal(await page.isVisible('#formView'), false, 'the form is gone with its session');
            if (row.installed) assert.equal(await page.textContent('#progTitle'), 'Tessarine is installed!');
            assert.equal(await session.waitForExit(5000), true, 'the explicit close ended the session');
            await auditState(page, `setup-tab-${row.name}`);
        }
    });
});
