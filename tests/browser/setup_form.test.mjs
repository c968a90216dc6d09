// The setup page's form against a real setup session: the board scan and its messages, the empty
// boards field, and both folder pickers.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { auditState } from './lib/audit.mjs';
import { computed, launchBrowser, sent } from './lib/browser.mjs';
import { openSetup } from './lib/fixtures.mjs';
import { winPath } from './lib/sessions.mjs';

const ACCENT = 'rgb(194, 65, 12)';
const GREEN = 'rgb(4, 120, 87)';
const CLEAN = '✓ Clean Tessarine workspace ready here.';
const NO_FOLDER = 'Please choose a valid boards folder.';
const FOUND_2 = 'Found 2 existing boards — your boards will be preserved.';

let browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

// Three boards folders: none, one board (beside a file that is no board) and two boards (one of
// them a level down).
async function boardFolders(sandbox) {
    const root = path.join(sandbox.root, 'boards');
    return {
        none: await sandbox.addFiles(path.join(root, 'none'), ['notes.txt']),
        one: await sandbox.addFiles(path.join(root, 'one'), ['a.tessarine', 'notes.txt']),
        two: await sandbox.addFiles(path.join(root, 'two'), ['a.tessarine', 's/b.tessarine']),
    };
}

async function statusOf(page) {
    return {
        text: await page.textContent('#boardsStatus'),
        colour: (await computed(page, '#boardsStatus', ['color'])).color,
        freshShown: await page.isVisible('#freshRow'),
    };
}

// Types a folder into the boards field, waits for the scan that the input event sends and then
// for the status text that its reply should bring (callers make it differ from the one before).
async function typeBoards(page, value, text) {
    const answered = page.waitForResponse('**/api/setup/scan');
    await page.fill('#boardsDir', value);
    await answered;
    await page.waitForFunction((expected) => document.getElementById('boardsStatus').textContent === expected,
                               text, { timeout: 5000 })
        .catch(async () => assert.fail(`status "${await page.textContent('#boardsStatus')}", expected "${text}"`));
}

describe('setup page: boards folder', () => {
    test('the scan result says how many boards there are and offers a fresh start only then', async (t) => {
        let folders;
        const { sandbox, page, requests } = await openSetup(t, browser, {
            prepare: async (box) => void (folders = await boardFolders(box)),
        });

        // At load the proposed folder (the default one, which does not exist) is scanned.
        assert.deepEqual(sent(requests, '/api/setup/scan').map((r) => r.body),
                         [JSON.stringify({ path: winPath(sandbox.defaultBoards) })]);
        assert.deepEqual(await statusOf(page), { text: CLEAN, colour: GREEN, freshShown: false });
        await auditState(page, 'setup-form');

        // Each row differs from the one before, so a stale status cannot pass for a new one.
        const rows = [
            { folder: 'two', text: FOUND_2, colour: ACCENT, freshShown: true },
            { folder: 'one', text: 'Found 1 existing board — your boards will be preserved.', colour: ACCENT, freshShown: true },
            { folder: 'none', text: CLEAN, colour: GREEN, freshShown: false },
        ];
        for (const row of rows) {
            const before = sent(requests, '/api/setup/scan').length;
            await typeBoards(page, `  ${winPath(folders[row.folder])} `, row.text);
            const scans = sent(requests, '/api/setup/scan').slice(before);
            assert.deepEqual(scans.map((r) => [r.method, r.body, r.headers['content-type']]),
                             [['POST', JSON.stringify({ path: winPath(folders[row.folder]) }), 'application/json']],
                             row.folder);
            assert.deepEqual(await statusOf(page), { text: row.text, colour: row.colour, freshShown: row.freshShown },
                             row.folder);
        }

        await typeBoards(page, winPath(folders.two), FOUND_2);
        await auditState(page, 'setup-form-boards-found');
        await page.check('#startFresh');

        // An empty (or blank) field is answered by the page itself; the hidden switch keeps its state.
        const scansBefore = sent(requests, '/api/setup/scan').length;
        await page.fill('#boardsDir', '   ');
        await page.waitForTimeout(300);
        assert.equal(sent(requests, '/api/setup/scan').length, scansBefore, 'a blank field sends no scan');
        assert.deepEqual(await statusOf(page), { text: NO_FOLDER, colour: ACCENT, freshShown: false });
        assert.equal(await page.isChecked('#startFresh'), true);
        await auditState(page, 'setup-form-no-folder');

        // The next scan that finds no boards clears it.
        await typeBoards(page, winPath(folders.none), CLEAN);
        assert.equal(await page.isChecked('#startFresh'), false);
        await typeBoards(page, winPath(folders.two), FOUND_2);
        assert.equal(await page.isVisible('#freshRow'), true);
        assert.equal(await page.isChecked('#startFresh'), false);
    });
});

describe('setup page: folder pickers', () => {
    test('a folder picked for the install field gets \\Tessarine unless it already ends in it', async (t) => {
        let folders;
        const { sandbox, page, requests } = await openSetup(t, browser, {
            prepare: async (box) => void (folders = await boardFolders(box)),
        });
        assert.equal(await page.inputValue('#installDir'), winPath(path.join(sandbox.local, 'Programs', 'Tessarine')));

        // What the picker route answers, one reply per request, and what the field shows afterwards.
        const rows = [
            { reply: { path: 'C:\\Apps' }, shown: 'C:\\Apps\\Tessarine' },
            { reply: { path: 'D:\\TESSARINE' }, shown: 'D:\\TESSARINE' },
            { reply: { path: 'D:\\Tessarine2' }, shown: 'D:\\Tessarine2\\Tessarine' },
            { reply: { path: 'E:\\x\\tessarine' }, shown: 'E:\\x\\tessarine' },
            { reply: { path: '' }, shown: 'E:\\x\\tessarine' },              // dialog cancelled
            { reply: 'not json', shown: 'E:\\x\\tessarine' },                // a broken reply
            { reply: null, shown: 'E:\\x\\tessarine' },                      // the request failed
        ];
        const replies = rows.map((r) => r.reply);
        await page.route('**/api/setup/pick-folder', async (route) => {
            const reply = replies.shift();
            if (reply === null) return route.abort();
            await route.fulfill({ contentType: 'application/json',
                                  body: typeof reply === 'string' ? reply : JSON.stringify(reply) });
        });

        // pickFolder is what both Browse… buttons run (the next test clicks them); awaiting it
        // directly tells when the page has dealt with the reply, also when nothing changes.
        const scansBefore = sent(requests, '/api/setup/scan').length;
        for (const row of rows) {
            await page.evaluate(() => pickFolder('install'));
            assert.equal(await page.inputValue('#installDir'), row.shown, JSON.stringify(row.reply));
        }
        assert.equal(sent(requests, '/api/setup/pick-folder').length, rows.length);
        assert.ok(sent(requests, '/api/setup/pick-folder').every((r) => r.method === 'POST' &&
                  r.body === '{"kind":"install"}' && r.headers['content-type'] === 'application/json'));
        assert.equal(sent(requests, '/api/setup/scan').length, scansBefore, 'an install pick runs no scan');

        // A folder picked for the boards field is taken as it is and scanned at once.
        replies.push({ path: winPath(folders.two) });
        const scanned = page.waitForResponse('**/api/setup/scan');
        await page.evaluate(() => pickFolder('boards'));
        await scanned;
        await page.waitForFunction(() => document.getElementById('boardsStatus').textContent.startsWith('Found'));
        assert.equal(await page.inputValue('#boardsDir'), winPath(folders.two));
        assert.equal(sent(requests, '/api/setup/pick-folder').at(-1).body, '{"kind":"boards"}');
        assert.equal(await page.textContent('#boardsStatus'), FOUND_2);
    });

    test('the real picker answers through the folder dialog for both fields', async (t) => {
        let picked;
        const { sandbox, page } = await openSetup(t, browser, {
            prepare: async (box) => {
                picked = winPath((await boardFolders(box)).one);
                return { environment: { TESSARINE_FAKE_PS_PICK: picked } };
            },
        });
        const [installBrowse, boardsBrowse] = await page.locator('button.browse').all();

        const scanned = page.waitForResponse('**/api/setup/scan');
        await boardsBrowse.click();
        await scanned;
        await page.waitForFunction(() => document.getElementById('boardsStatus').textContent.startsWith('Found'));
        assert.equal(await page.inputValue('#boardsDir'), picked);
        assert.equal(await page.textContent('#boardsStatus'), 'Found 1 existing board — your boards will be preserved.');

        const answered = page.waitForResponse('**/api/setup/pick-folder');
        await installBrowse.click();
        await answered;
        await page.waitForFunction((v) => document.getElementById('installDir').value === v, `${picked}\\Tessarine`);

        const dialogs = (await readFile(sandbox.psLog, 'utf8')).trim().split('\n')
            .filter((line) => line.includes('FolderBrowserDialog'));
        assert.equal(dialogs.length, 2, 'one dialog per click');
    });
});
