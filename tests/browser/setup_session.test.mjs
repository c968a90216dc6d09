// How the setup page keeps its session alive and lets it go: the heartbeat, the close beacon on
// unload and the Cancel button. The page is served through a relay that records what the session
// gets, since the beacon leaves the browser after the page is gone.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, sentInFirst } from './lib/browser.mjs';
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
});
