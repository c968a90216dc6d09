// The setup page's install: the request it sends, the progress view in each outcome and the
// window closing after a success. Replies come from the real session where the sandbox can give
// them (an install without launching, a folder that is a file); page.route stands in for the rest.

import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { auditState } from './lib/audit.mjs';
import { answerRoute, computed, holdRoute, launchBrowser, sent } from './lib/browser.mjs';
import { openSetup } from './lib/fixtures.mjs';
import { winPath } from './lib/sessions.mjs';

const RED = 'rgb(185, 28, 28)';

let browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

async function progress(page) {
    return {
        formShown: await page.isVisible('#formView'),
        title: await page.textContent('#progTitle'),
        message: await page.textContent('#progMsg'),
        bar: await page.locator('#progBar').evaluate((bar) => bar.style.width),
        doneShown: await page.isVisible('#doneActions'),
    };
}

// Waits until the page has asked to close its window; gives the close requests it sent.
async function closed(page, requests) {
    await page.waitForFunction(() => window.__closeCalls > 0, null, { timeout: 10000 });
    return sent(requests, '/api/setup/close');
}

describe('setup page: install request', () => {
    test('the body holds the trimmed folders and the four switches, keys in order', async (t) => {
        const rows = [
            { name: 'defaults', off: [], fresh: false,
              options: { desktop: true, startMenu: true, launch: true, startFresh: false } },
            { name: 'all off', off: ['#mkDesktop', '#mkStartMenu', '#launchAfter'], fresh: false,
              options: { desktop: false, startMenu: false, launch: false, startFresh: false } },
            { name: 'fresh start', off: ['#mkStartMenu'], fresh: true,
              options: { desktop: true, startMenu: false, launch: true, startFresh: true } },
        ];
        for (const row of rows) {
            let boards;
            const { page } = await openSetup(t, browser, {
                prepare: async (box) => void (boards = await box.addFiles(path.join(box.root, 'b o'), ['a.tessarine'])),
            });
            const bodies = await answerRoute(page, '**/api/setup/install', { ok: true, launched: false });
            await answerRoute(page, '**/api/setup/close*', {});
            const contentTypes = [];
            page.on('request', (r) => r.url().endsWith('/api/setup/install') && contentTypes.push(r.headers()['content-type']));

            await page.fill('#installDir', '  C:\\Apps\\Tessarine  ');
            const scanned = page.waitForResponse('**/api/setup/scan');
            await page.fill('#boardsDir', ` ${winPath(boards)}\t`);
            await scanned;
            await page.waitForSelector('#freshRow', { state: 'visible' });
            for (const id of row.off) await page.uncheck(id);
            if (row.fresh) await page.check('#startFresh');
            await page.getByRole('button', { name: 'Install Tessarine' }).click();
            await page.waitForFunction(() => document.getElementById('progTitle').textContent === 'Tessarine is installed!');

            const expected = JSON.stringify({ installDir: 'C:\\Apps\\Tessarine', boardsDir: winPath(boards), ...row.options });
            assert.deepEqual(bodies, [expected], row.name);
            assert.deepEqual(contentTypes, ['application/json'], row.name);
            if (row.name === 'all off') assert.ok(!bodies[0].includes(':true'), 'nothing for the server to switch on');
            // The fields keep what was typed; only the request is trimmed.
            assert.equal(await page.inputValue('#installDir'), '  C:\\Apps\\Tessarine  ');
        }
    });

    test('with a folder field empty or blank, Install does nothing', async (t) => {
        const { page, requests } = await openSetup(t, browser);
        const proposed = { install: await page.inputValue('#installDir'), boards: await page.inputValue('#boardsDir') };
        for (const row of [{ install: '   ', boards: proposed.boards }, { install: proposed.install, boards: '' },
                           { install: '', boards: ' \t ' }]) {
            await page.fill('#installDir', row.install);
            await page.fill('#boardsDir', row.boards);
            await page.getByRole('button', { name: 'Install Tessarine' }).click();
            await page.waitForTimeout(200);
            assert.equal(sent(requests, '/api/setup/install').length, 0, JSON.stringify(row));
            assert.equal(await page.isVisible('#formView'), true);
            assert.equal(await page.isVisible('#progressView'), false);
        }
    });
});

describe('setup page: install outcome', () => {
    test('a success that launches says so and closes the window after 900 ms', async (t) => {
        const { session, page, requests } = await openSetup(t, browser);
        const install = await holdRoute(page, '**/api/setup/install');
        await page.getByRole('button', { name: 'Install Tessarine' }).click();
        await install.arrived();
        assert.deepEqual(await progress(page), {
            formShown: false, title: 'Installing Tessarine…',
            message: 'Copying application files & registering with Windows…', bar: '55%', doneShown: false,
        });
        await auditState(page, 'setup-installing');

        await install.release({ body: { ok: true, launched: true } });
        const answeredAt = Date.now();
        const closes = await closed(page, requests);
        assert.deepEqual(closes.map((r) => [r.method, r.path]), [['POST', '/api/setup/close?explicit=1']]);
        const delay = closes[0].at - answeredAt;
        assert.ok(delay >= 800 && delay < 1500, `closed ${delay} ms after the reply`);
        assert.deepEqual(await progress(page), {
            formShown: false, title: 'Tessarine is installed!', message: 'Launching Tessarine now…', bar: '100%',
            doneShown: false,
        });
        assert.equal(await session.waitForExit(), true, 'the explicit close ends the session');
        await auditState(page, 'setup-installed-launching');
    });

    test('a real install without launching says where to find it and closes after 1800 ms', async (t) => {
        const { sandbox, session, page, requests } = await openSetup(t, browser);
        await page.uncheck('#launchAfter');
        const reply = page.waitForResponse('**/api/setup/install');
        await page.getByRole('button', { name: 'Install Tessarine' }).click();
        const response = await reply;
        const answeredAt = Date.now();
        assert.deepEqual(await response.json(), { ok: true, launched: false });

        const closes = await closed(page, requests);
        const delay = closes[0].at - answeredAt;
        assert.ok(delay >= 1700 && delay < 2800, `closed ${delay} ms after the reply`);
        assert.deepEqual(await progress(page), {
            formShown: false, title: 'Tessarine is installed!',
            message: 'You can open Tessarine anytime from your Desktop or Start Menu.', bar: '100%', doneShown: false,
        });
        const folder = path.join(sandbox.local, 'Programs', 'Tessarine');
        for (const file of ['Tessarine.exe', 'Tessarine.ico', 'WebView2Loader.dll']) {
            assert.ok(existsSync(path.join(folder, file)), file);
        }
        assert.equal(await session.waitForExit(), true, 'the explicit close ends the session');
        await auditState(page, 'setup-installed');
    });

    test('a failed install shows the error under "Installation Error" and only Done goes on', async (t) => {
        const rows = [
            // The real server: the install folder is a file, which is refused in plain words, and
            // a folder inside a file, which the system cannot make.
            { name: 'folder is a file', reply: null, folder: (blocker) => blocker, audit: 'setup-refused',
              message: (text) => assert.match(text, /^The install folder ".*a file" is a file, not a folder\. Choose a folder\.$/) },
            { name: 'folder inside a file', reply: null, folder: (blocker) => `${blocker}\\Tessarine`, audit: 'setup-failed',
              message: (text) => assert.match(text, /\(os error 183\)$/) },
            { name: 'not JSON', reply: { status: 500, body: '<html>Internal error</html>', contentType: 'text/html' },
              message: (text) => assert.match(text, /JSON/) },
            { name: 'no error text', reply: { status: 500, body: { ok: false } },
              message: (text) => assert.equal(text, 'Installation failed') },
            { name: 'ok false in a 200', reply: { status: 200, body: { ok: false, error: 'Disk full' } },
              message: (text) => assert.equal(text, 'Disk full') },
        ];
        for (const row of rows) {
            let blocker;
            const { session, page, requests } = await openSetup(t, browser, {
                prepare: async (box) => {
                    blocker = path.join(box.root, 'a file');
                    await writeFile(blocker, 'x');
                },
            });
            let serverError;
            if (row.reply) {
                const install = await holdRoute(page, '**/api/setup/install');
                await page.getByRole('button', { name: 'Install Tessarine' }).click();
                await install.release(row.reply);
            } else {
                await page.fill('#installDir', row.folder(winPath(blocker)));
                const reply = page.waitForResponse('**/api/setup/install');
                await page.getByRole('button', { name: 'Install Tessarine' }).click();
                const response = await reply;
                assert.equal(response.status(), 500);
                serverError = (await response.json()).error;
            }
            await page.waitForSelector('#doneActions', { state: 'visible' });
            const shown = await progress(page);
            assert.deepEqual({ ...shown, message: undefined }, {
                formShown: false, title: 'Installation Error', message: undefined, bar: '55%', doneShown: true,
            }, row.name);
            row.message(shown.message);
            if (serverError !== undefined) assert.equal(shown.message, serverError);
            assert.equal((await computed(page, '#progBar', ['background-color']))['background-color'], RED);
            if (row.audit) await auditState(page, row.audit);

            // No timer closes a failed install; Done does.
            await page.waitForTimeout(300);
            assert.equal(await page.evaluate(() => window.__closeCalls), 0, row.name);
            await page.getByRole('button', { name: 'Done' }).click();
            const closes = await closed(page, requests);
            assert.deepEqual(closes.map((r) => r.path), ['/api/setup/close?explicit=1'], row.name);
            assert.equal(await session.waitForExit(), true, row.name);
        }
    });
});
