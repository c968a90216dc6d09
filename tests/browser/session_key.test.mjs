// The session key from the page's side: the uninstall page, opened at its address with the key,
// sends it on every request (its own flows work, as the other page tests show), while a foreign
// page that knows the port can neither end nor keep alive the session with the requests a page may
// send without the key (an image, a beacon, a form).

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, sent } from './lib/browser.mjs';
import { openUninstall } from './lib/fixtures.mjs';
import { setTimeout as sleep } from 'node:timers/promises';

let browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

describe('the session key', () => {
    test('the page sends the key with every request to its session', async (t) => {
        const { session, page, requests } = await openUninstall(t, browser);
        assert.match(session.key, /^[A-Za-z0-9_-]{22,}$/);
        await sleep(2500);  // a heartbeat
        const api = requests.filter((r) => r.path.startsWith('/api/'));
        assert.ok(api.length > 0, 'the page talked to its session');
        for (const r of api) assert.equal(r.headers['x-tessarine-key'], session.key, `${r.method} ${r.path}`);
        assert.ok(sent(requests, '/api/uninstall/heartbeat').length > 0);
    });

    test('a foreign page\'s image, beacon and form do nothing to the session', async (t) => {
        const { session } = await openUninstall(t, browser);
        const foreign = await openPage(browser, { width: 400, height: 300 });
        t.after(() => foreign.context.close());
        const base = `http://127.0.0.1:${session.port}`;
        await foreign.page.setContent(`<!doctype html>
<img id="close" src="${base}/api/uninstall/close?explicit=1">
<img id="beat" src="${base}/api/uninstall/heartbeat">
<form id="run" method="post" action="${base}/api/uninstall/run" target="sink"><input name="wipeDocs" value="true"></form>
<iframe name="sink"></iframe>`);
        await foreign.page.evaluate((base) => {
            navigator.sendBeacon(`${base}/api/uninstall/close?explicit=1`, '');
            document.getElementById('run').submit();
        }, base);
        await sleep(3000);
        assert.equal(session.running, true, 'the session runs on');
        const beat = await fetch(`${base}/api/uninstall/heartbeat`, { headers: { 'X-Tessarine-Key': session.key } });
        assert.equal(beat.status, 200, 'and still answers its page');
        const bare = await fetch(`${base}/api/uninstall/heartbeat`);
        assert.equal(bare.status, 403);
    });
});
