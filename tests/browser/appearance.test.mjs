// Both pages in every language the program has, in every state, at the size of the page in the
// app window, in the light and the dark theme and in both contrast themes (forced colours, light
// and dark): axe finds nothing and leaves nothing undecided that it cannot explain, nothing leaves
// the window or its box (the pseudo-languages' longer texts and the CJK fonts' taller lines
// included), every character has a glyph, a contrast theme paints only the system's colours, at
// 200 % zoom nothing scrolls sideways and the folder fields keep their width, the switches and the
// chosen option stay visible in system colours, and the status texts reach screen readers. Then
// the dark theme's controls against 3:1, a walk of both pages by keyboard alone, and the mirrored
// page of a right-to-left language.
//
// The pages are the ones the program serves, filled by its own code (render_pages.exe), each
// language's once; the routes are answered here, so that one page walks through all the states.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { copyFile, mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { artifactsDir, expectNoViolations } from './lib/audit.mjs';
import { SETUP_PAGE, UNINSTALL_PAGE, holdRoute, launchBrowser, openPage, settle } from './lib/browser.mjs';
import { contrast, missingGlyphs, unsystemColours } from './lib/look.mjs';
import { buildDir, repoRoot, startWine, winPath } from './lib/sessions.mjs';

const ORIGIN = 'http://127.0.0.1:9/';
const PSEUDO = 'qps-ploc';
// Without motion, so that a change of theme shows at once (and the pages' reduced motion is in use).
const SCHEMES = {
    light: { colorScheme: 'light', forcedColors: 'none', reducedMotion: 'reduce' },
    dark: { colorScheme: 'dark', forcedColors: 'none', reducedMotion: 'reduce' },
    forced: { colorScheme: 'light', forcedColors: 'active', reducedMotion: 'reduce' },
    'forced-dark': { colorScheme: 'dark', forcedColors: 'active', reducedMotion: 'reduce' },
};
// At 200 % zoom the page has half the room in CSS pixels; the folder fields keep at least this
// many characters of their own font.
const ZOOM = 2;
const FIELD_CHARACTERS = 20;
// The states that the README shows; TESSARINE_UPDATE_SCREENSHOTS=1 copies them to docs/screenshots.
const DOCS_SHOTS = {
    'pages-en-setup-found-dark': 'setup-dark.png',
    'pages-en-uninstall-wipe-dark': 'uninstall-dark.png',
    'pages-en-setup-found-forced': 'setup-contrast.png',
    'pages-en-uninstall-wipe-forced': 'uninstall-contrast.png',
    'pages-de-setup-found-light': 'setup-german.png',
    'pages-ja-uninstall-keep-light': 'uninstall-japanese.png',
};
// Screenshots of every state are kept for these (in every theme for English); the others are only
// checked.
const PICTURED = new Set(['en', 'de', 'ja', PSEUDO]);

let browser;
let rendered;
const pages = {};
before(async () => {
    rendered = await mkdtemp(path.join(os.tmpdir(), 'tessarine-pages-'));
    const run = startWine(path.join(buildDir, 'render_pages.exe'), [winPath(rendered)]);
    assert.equal(await run.exited, 0, `render_pages.exe: ${run.output()}`);
    for (const tag of (await readFile(path.join(rendered, 'tags.txt'), 'utf8')).split('\n').filter(Boolean)) {
        pages[tag] = {
            setup: await readFile(path.join(rendered, `${tag}-setup.html`), 'utf8'),
            uninstall: await readFile(path.join(rendered, `${tag}-uninstall.html`), 'utf8'),
            error: await readFile(path.join(rendered, `${tag}-error.txt`), 'utf8'),
        };
    }
    browser = await launchBrowser();
});
after(async () => {
    await browser?.close();
    if (rendered) await rm(rendered, { recursive: true, force: true });
});

// Serves `server.html` at / and answers the routes from `server`: the scan's count, and for the
// install, the run and the close either a reply or 'hold' (the request waits, as a slow one does).
async function serve(page, server) {
    const icon = await readFile(path.join(repoRoot, 'assets', 'tessarine.png'));
    await page.route(`${ORIGIN}**`, async (route) => {
        const { pathname } = new URL(route.request().url());
        const json = (body, status = 200) => route.fulfill({ status, contentType: 'application/json', body: JSON.stringify(body) });
        if (pathname === '/') return route.fulfill({ contentType: 'text/html; charset=utf-8', body: server.html });
        if (pathname === '/tessarine_icon.png') return route.fulfill({ contentType: 'image/png', body: icon });
        if (pathname === '/api/setup/scan') return json({ count: server.count });
        const answer = { '/api/setup/install': server.install, '/api/uninstall/run': server.run }[pathname] ??
            (pathname.endsWith('/close') ? server.close : {});
        if (answer === 'hold') return undefined;
        return json(answer.body ?? answer, answer.status ?? 200);
    });
}

// No element leaves the window, none overflows its own box, and no two siblings overlap. The
// folder box scrolls a long path by design and is left out of the overflow test.
async function expectFits(page, name) {
    const problems = await page.evaluate(() => {
        const found = [];
        const label = (e) => e.id ? `#${e.id}` : `${e.tagName.toLowerCase()}.${e.className}`;
        const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
        const elements = [...document.body.querySelectorAll('*')].filter((e) => shown(e) && !e.classList.contains('sr'));
        for (const e of elements) {
            const r = e.getBoundingClientRect();
            if (r.left < -0.5 || r.top < -0.5 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) {
                found.push(`${label(e)} leaves the window: ${JSON.stringify(r)}`);
            }
            const style = getComputedStyle(e);
            const scrolls = /(auto|scroll)/.test(style.overflowX + style.overflowY) || e.matches('input');
            if (!scrolls && style.display !== 'inline' && (e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1) &&
                e.clientWidth > 0) {
                found.push(`${label(e)} overflows: ${e.scrollWidth}x${e.scrollHeight} in ${e.clientWidth}x${e.clientHeight}`);
            }
            const kids = [...e.children].filter((k) => shown(k) && getComputedStyle(k).position !== 'absolute');
            for (let i = 0; i < kids.length; i++) {
                for (let j = i + 1; j < kids.length; j++) {
                    const a = kids[i].getBoundingClientRect(), b = kids[j].getBoundingClientRect();
                    const overlap = Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
                                    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
                    if (overlap) found.push(`${label(kids[i])} and ${label(kids[j])} overlap`);
                }
            }
        }
        const root = document.scrollingElement;
        if (root.scrollHeight > innerHeight || root.scrollWidth > innerWidth) found.push('the page scrolls');
        return found;
    });
    assert.deepEqual(problems, [], `${name}: does not fit`);
}

// At 200 % zoom: nothing leaves the window sideways, the page does not scroll sideways, and each
// shown folder field holds FIELD_CHARACTERS characters or more.
async function expectReflows(page, name) {
    const full = page.viewportSize();
    await page.setViewportSize({ width: Math.floor(full.width / ZOOM), height: Math.floor(full.height / ZOOM) });
    try {
        await settle(page);
        const problems = await page.evaluate((characters) => {
            const found = [];
            const shown = (e) => e.getClientRects().length > 0 && !e.classList.contains('sr');
            for (const e of document.body.querySelectorAll('*')) {
                const r = e.getBoundingClientRect();
                if (shown(e) && (r.left < -0.5 || r.right > innerWidth + 0.5)) found.push(`${e.id || e.className || e.tagName} leaves the window sideways`);
            }
            if (document.scrollingElement.scrollWidth > innerWidth) found.push('the page scrolls sideways');
            const measure = document.createElement('canvas').getContext('2d');
            for (const field of document.querySelectorAll('input[type=text]')) {
                if (!shown(field)) continue;
                measure.font = getComputedStyle(field).font;
                const style = getComputedStyle(field);
                const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
                const wanted = measure.measureText('0'.repeat(characters)).width;
                if (room < wanted) found.push(`#${field.id} has room for ${Math.floor(room / wanted * characters)} characters`);
            }
            return found;
        }, FIELD_CHARACTERS);
        assert.deepEqual(problems, [], `${name}: does not reflow at ${ZOOM * 100} %`);
    } finally {
        await page.setViewportSize(full);
    }
}

// One state: the fit, the glyphs and the reflow, then axe in each theme, the system colours in
// the contrast themes, with screenshots for the pictured languages.
const timing = { checks: 0, ms: 0 };
after(() => console.log(`# ${timing.checks} states checked, ${Math.round(timing.ms / Math.max(1, timing.checks))} ms each`));
async function check(page, tag, name) {
    const started = Date.now();
    await page.mouse.move(0, 0);
    await settle(page);
    await expectFits(page, `${tag} ${name}`);
    assert.deepEqual(await missingGlyphs(page), [], `${tag} ${name}: characters without a glyph`);
    await expectReflows(page, `${tag} ${name}`);
    for (const [scheme, media] of Object.entries(SCHEMES)) {
        await page.emulateMedia(media);
        await settle(page);
        if (tag === 'en' || (PICTURED.has(tag) && scheme === 'light')) {
            const shot = `pages-${tag}-${name}-${scheme}`;
            await page.screenshot({ path: path.join(artifactsDir, `${shot}.png`) });
            if (process.env.TESSARINE_UPDATE_SCREENSHOTS === '1' && DOCS_SHOTS[shot]) {
                await copyFile(path.join(artifactsDir, `${shot}.png`), path.join(repoRoot, 'docs', 'screenshots', DOCS_SHOTS[shot]));
            }
        }
        if (media.forcedColors === 'active') {
            assert.deepEqual(await unsystemColours(page), [], `${tag} ${name} (${scheme}): colours not of the system`);
        }
        // The pseudo-languages are no languages; they are there for the fit.
        if (!tag.startsWith('qps-')) await expectNoViolations(page, `${tag} ${name} (${scheme})`);
    }
    await page.emulateMedia(SCHEMES.light);
    timing.checks += 1;
    timing.ms += Date.now() - started;
}

// The element of `id` among the live regions: itself or inside one.
async function inLiveRegion(page, id) {
    return page.locator(`#${id}`).evaluate((e) => e.closest('[role=status],[role=alert],[aria-live]') !== null);
}

async function open(viewport, server) {
    const opened = await openPage(browser, viewport);
    await serve(opened.page, server);
    return opened;
}

async function load(page, server, html) {
    server.html = html;
    await page.goto(ORIGIN);
}

async function walkSetup(tag) {
    const server = { count: 0, install: {}, close: {} };
    const { context, page } = await open(SETUP_PAGE, server);
    const html = pages[tag].setup;
    try {
        await load(page, server, html);
        const texts = await page.evaluate(() => TEXTS);
        const statusIs = (text) => page.waitForFunction((t) => document.getElementById('boardsStatus').textContent === t, text);
        const typeBoards = async (value, text) => {
            await page.fill('#boardsDir', value);
            await statusIs(text);
        };
        const found3 = (texts.found[new Intl.PluralRules(tag).select(3)] ?? texts.found.other).replace('{n}', '3');

        assert.equal(await page.getAttribute('html', 'lang'), tag);
        await statusIs(texts.clean);
        assert.ok(await inLiveRegion(page, 'boardsStatus'));
        await check(page, tag, 'setup-clean');
        server.count = 3;
        await typeBoards('C:\\Users\\Ana\\Boards', found3);
        await check(page, tag, 'setup-found');
        await typeBoards('', texts.noFolder);
        await check(page, tag, 'setup-no-folder');
        await typeBoards('C:\\Users\\Ana\\Boards', found3);

        server.install = 'hold';
        const installRequest = page.waitForRequest('**/api/setup/install');
        await page.click('#formView .btn.pri');
        await installRequest;
        assert.equal(await page.evaluate(() => document.activeElement.id), 'progTitle', 'focus moves to the progress');
        assert.equal(await page.getAttribute('[role=progressbar]', 'aria-valuenow'), '55');
        assert.equal(await page.textContent('#progMsg'), texts.registering);
        assert.ok(await inLiveRegion(page, 'progTitle') && await inLiveRegion(page, 'progMsg'));
        await check(page, tag, 'setup-installing');

        // The installed state lasts while the close waits.
        server.close = 'hold';
        server.install = { ok: true, launched: false };
        await load(page, server, html);
        await statusIs(found3);
        await page.click('#formView .btn.pri');
        await page.waitForFunction((t) => document.getElementById('progTitle').textContent === t, texts.installed);
        assert.equal(await page.getAttribute('[role=progressbar]', 'aria-valuenow'), '100');
        assert.equal(await page.textContent('#progMsg'), texts.openLater);
        await check(page, tag, 'setup-installed');

        // Installed with parts missing: the page stays with the reply's sentence and "Done".
        server.install = { ok: true, launched: false, missing: pages[tag].error };
        await load(page, server, html);
        await statusIs(found3);
        await page.click('#formView .btn.pri');
        await page.waitForFunction((t) => document.getElementById('progTitle').textContent === t, texts.installedIncomplete);
        assert.equal(await page.textContent('#progMsg'), pages[tag].error);
        await check(page, tag, 'setup-incomplete');

        server.close = {};
        server.install = { status: 500, body: { ok: false, error: pages[tag].error } };
        await load(page, server, html);
        await statusIs(found3);
        await page.click('#formView .btn.pri');
        await page.waitForFunction((t) => document.getElementById('progTitle').textContent === t, texts.error);
        assert.equal(await page.textContent('#progMsg'), pages[tag].error);
        assert.equal(await page.evaluate(() => document.activeElement.textContent), await page.textContent('#doneActions button'));
        await check(page, tag, 'setup-failed');

        await page.click('#doneActions button');
        await page.waitForSelector('#closeNote', { state: 'visible' });
        assert.ok(await inLiveRegion(page, 'closeNote'));
        await check(page, tag, 'setup-close-note');
    } finally {
        await context.close();
    }
}

async function walkUninstall(tag) {
    const server = { run: 'hold', close: {} };
    const { context, page } = await open(UNINSTALL_PAGE, server);
    const html = pages[tag].uninstall;
    try {
        await load(page, server, html);
        assert.equal(await page.getAttribute('html', 'lang'), tag);
        await check(page, tag, 'uninstall-keep');
        await page.check('input[value=wipe]');
        await check(page, tag, 'uninstall-wipe');
        await page.click('#btnUninstall');
        await page.waitForFunction(() => document.getElementById('btnUninstall').disabled);
        assert.equal(await page.textContent('#workStatus'), await page.textContent('#btnUninstall'));
        assert.ok(await inLiveRegion(page, 'workStatus'));
        await check(page, tag, 'uninstall-working');

        const outcomes = {
            'uninstall-kept': { wipeDocs: false },
            'uninstall-wiped': { wipeDocs: true },
            'uninstall-in-use': { wipeDocs: false, inUse: ['Tessarine.exe', 'Tessarine.ico', 'WebView2Loader.dll'] },
        };
        for (const [name, reply] of Object.entries(outcomes)) {
            server.run = reply;
            await load(page, server, html);
            if (reply.wipeDocs) await page.check('input[value=wipe]');
            await page.click('#btnUninstall');
            await page.waitForSelector('#doneView', { state: 'visible' });
            assert.ok(await inLiveRegion(page, 'doneMsg'));
            assert.equal(await page.evaluate(() => document.activeElement.closest('#doneView') !== null), true,
                         'focus moves to the outcome');
            await check(page, tag, name);
        }
        await page.click('#doneView button');
        await page.waitForSelector('#closeNote', { state: 'visible' });
        await check(page, tag, 'uninstall-close-note');
    } finally {
        await context.close();
    }
}

describe('both pages in every language and theme', { concurrency: 2 }, () => {
    before(() => mkdirSync(artifactsDir, { recursive: true }));
    test('every state of the setup page', async () => {
        for (const tag of Object.keys(pages)) await walkSetup(tag);
    });
    test('every state of the uninstall page', async () => {
        for (const tag of Object.keys(pages)) await walkUninstall(tag);
    });
});

describe('controls for screen readers, keyboards and contrast themes', () => {
    test('each switch is a labelled switch whose on and off look different in forced colours', async () => {
        const server = { count: 3, install: {}, close: {} };
        const { context, page } = await open(SETUP_PAGE, server);
        try {
            await load(page, server, pages.en.setup);
            await page.waitForSelector('#freshRow', { state: 'visible' });
            await page.emulateMedia(SCHEMES.forced);
            const names = {
                startFresh: 'Archive existing boards & start fresh',
                mkDesktop: 'Create Desktop shortcut',
                mkStartMenu: 'Add to Start Menu & Apps list',
                launchAfter: 'Launch Tessarine after setup',
            };
            for (const [id, name] of Object.entries(names)) {
                const control = page.getByRole('switch', { name, exact: true });
                assert.equal(await control.getAttribute('id'), id);
                const looks = {};
                for (const on of [false, true]) {
                    await control.setChecked(on);
                    await page.mouse.move(0, 0);
                    await page.evaluate(() => document.activeElement.blur());
                    looks[on] = await control.screenshot();
                }
                assert.notDeepEqual(looks[true], looks[false], `${id}: on and off look the same`);
            }

            // The focus ring shows in the system's colours.
            await page.focus('#boardsDir');
            await page.keyboard.press('Tab');
            const ring = await page.evaluate(() => {
                const style = getComputedStyle(document.activeElement);
                return { tag: document.activeElement.className, style: style.outlineStyle, width: style.outlineWidth };
            });
            assert.deepEqual(ring, { tag: 'browse', style: 'solid', width: '2px' });
        } finally {
            await context.close();
        }
    });

    test('the chosen option and the disabled button look different in forced colours; motion can stop', async () => {
        const server = { run: 'hold', close: {} };
        const { context, page } = await open(UNINSTALL_PAGE, server);
        try {
            await load(page, server, pages.en.uninstall);
            await page.emulateMedia(SCHEMES.forced);
            await page.mouse.move(0, 0);
            const keepChosen = await page.locator('#optKeep').screenshot();
            await page.check('input[value=wipe]');
            await page.evaluate(() => document.activeElement.blur());
            await page.mouse.move(0, 0);
            assert.notDeepEqual(await page.locator('#optKeep').screenshot(), keepChosen, 'keep chosen or not looks the same');
            await page.click('#btnUninstall');
            await page.waitForFunction(() => document.getElementById('btnUninstall').disabled);
            await page.mouse.move(0, 0);
            const disabled = await page.locator('#btnUninstall').screenshot();
            // The same button with the same text, enabled.
            await page.evaluate(() => (document.getElementById('btnUninstall').disabled = false));
            await page.evaluate(() => document.activeElement.blur());
            assert.notDeepEqual(await page.locator('#btnUninstall').screenshot(), disabled, 'the disabled button looks enabled');

            // The pages' transitions run unless the system asks for reduced motion.
            const durations = () => page.evaluate(() => [...document.querySelectorAll('.choice, .btn')]
                .map((e) => getComputedStyle(e).transitionDuration));
            await page.emulateMedia({ reducedMotion: 'no-preference' });
            assert.ok((await durations()).every((d) => d !== '0s'));
            await page.emulateMedia({ reducedMotion: 'reduce' });
            assert.ok((await durations()).every((d) => d.split(', ').every((part) => part === '0s')));
        } finally {
            await context.close();
        }
    });
});

describe('the dark theme, the keyboard and right to left', () => {
    // Each control's boundary or state against what lies next to it, in the dark theme: [what,
    // the page state, the element and property of the colour, the element and property behind it].
    // The knob and the tracks are the switches' ::before and the switch itself.
    const DARK_CONTROLS = [
        ['folder field border', 'setup', ['#installDir', 'border-top-color'], ['.card', 'background-color']],
        ['folder field border on its field', 'setup', ['#installDir', 'border-top-color'], ['#installDir', 'background-color']],
        ['Browse border', 'setup', ['.browse', 'border-top-color'], ['.card', 'background-color']],
        ['Cancel border', 'setup', ['.btn.sec', 'border-top-color'], ['body', 'background-color']],
        ['Install button', 'setup', ['.btn.pri', 'background-color'], ['body', 'background-color']],
        ['switch track off', 'setup', ['#startFresh', 'background-color'], ['.card', 'background-color']],
        ['switch knob off', 'setup', ['#startFresh::before', 'background-color'], ['#startFresh', 'background-color']],
        ['switch track on', 'setup', ['#mkDesktop', 'background-color'], ['.card', 'background-color']],
        ['switch knob on', 'setup', ['#mkDesktop::before', 'background-color'], ['#mkDesktop', 'background-color']],
        ['focus ring on the page', 'setup', ['#mkDesktop', 'outline-color'], ['body', 'background-color']],
        ['focus ring in a card', 'setup', ['#mkDesktop', 'outline-color'], ['.card', 'background-color']],
        ['chosen option border', 'uninstall', ['#optKeep', 'border-top-color'], ['.card', 'background-color']],
        ['chosen radio', 'uninstall', ['#optKeep input', 'accent-color'], ['#optKeep', 'background-color']],
        ['chosen wipe border', 'uninstall-wipe', ['#optWipe', 'border-top-color'], ['.card', 'background-color']],
        ['chosen wipe radio', 'uninstall-wipe', ['#optWipe input', 'accent-color'], ['#optWipe', 'background-color']],
        ['wipe button', 'uninstall-wipe', ['#btnUninstall', 'background-color'], ['body', 'background-color']],
    ];
    test('the dark theme gives every control 3:1 against its surroundings', async () => {
        const read = (page, [selector, property]) => page.evaluate(([s, p]) => {
            const [element, pseudo] = s.split('::');
            const style = getComputedStyle(document.querySelector(element), pseudo ? `::${pseudo}` : null);
            return style.getPropertyValue(p);
        }, [selector, property]);
        const states = {
            setup: { viewport: SETUP_PAGE, html: () => pages.en.setup, ready: (page) => page.waitForSelector('#freshRow', { state: 'visible' }) },
            uninstall: { viewport: UNINSTALL_PAGE, html: () => pages.en.uninstall, ready: async () => {} },
            'uninstall-wipe': { viewport: UNINSTALL_PAGE, html: () => pages.en.uninstall, ready: (page) => page.check('input[value=wipe]') },
        };
        const low = [];
        for (const [name, state] of Object.entries(states)) {
            const server = { count: 3, install: {}, run: 'hold', close: {} };
            const { context, page } = await open(state.viewport, server);
            try {
                await load(page, server, state.html());
                await page.emulateMedia(SCHEMES.dark);
                await state.ready(page);
                await settle(page);
                const page_ = await read(page, ['body', 'background-color']);
                for (const [what, where, colour, behind] of DARK_CONTROLS.filter((c) => c[1] === name)) {
                    const ratio = contrast(await read(page, colour), await read(page, behind), page_);
                    if (ratio < 3) low.push(`${what}: ${ratio.toFixed(2)}:1`);
                }
            } finally {
                await context.close();
            }
        }
        assert.deepEqual(low, []);
    });

    test('both pages work by keyboard alone, and the focus is never lost', async () => {
        const focused = (page) => page.evaluate(() => {
            const e = document.activeElement;
            return e.id || `${e.tagName.toLowerCase()}${e.className ? '.' + e.className.split(' ').join('.') : ''}`;
        });
        const tabs = async (page, count) => {
            const order = [];
            for (let i = 0; i < count; i++) {
                await page.keyboard.press('Tab');
                order.push(await focused(page));
            }
            return order;
        };

        const setup = { count: 3, install: { status: 500, body: { ok: false, error: pages.en.error } }, close: {} };
        let { context, page, requests } = await open(SETUP_PAGE, setup);
        try {
            await load(page, setup, pages.en.setup);
            await page.waitForSelector('#freshRow', { state: 'visible' });
            assert.deepEqual(await tabs(page, 10), ['installDir', 'button.browse', 'boardsDir', 'button.browse', 'startFresh',
                'mkDesktop', 'mkStartMenu', 'launchAfter', 'button.btn.sec', 'button.btn.pri']);
            await page.keyboard.press('Shift+Tab');
            await page.keyboard.press('Shift+Tab');
            await page.keyboard.press('Space');
            assert.equal(await page.isChecked('#launchAfter'), false, 'Space turns a switch off');
            await page.keyboard.press('Space');
            assert.equal(await page.isChecked('#launchAfter'), true, 'and on again');
            const before = requests.length;
            await page.keyboard.press('Escape');
            await page.waitForTimeout(100);
            assert.deepEqual(requests.slice(before).filter((r) => !r.path.includes('heartbeat')), [], 'Escape sends nothing');
            assert.equal(await focused(page), 'launchAfter', 'and keeps the focus');
            await tabs(page, 2);
            await page.keyboard.press('Enter');
            await page.waitForFunction(() => !document.getElementById('doneActions').hidden);
            assert.equal(await focused(page), 'button.btn.pri', 'the failure puts the focus on Done');
            await page.keyboard.press('Enter');
            await page.waitForSelector('#closeNote', { state: 'visible' });
            assert.equal(await focused(page), 'closeNote');
        } finally {
            await context.close();
        }

        const uninstall = { run: {}, close: {} };
        ({ context, page, requests } = await open(UNINSTALL_PAGE, uninstall));
        try {
            await load(page, uninstall, pages.en.uninstall);
            const run = await holdRoute(page, '**/api/uninstall/run');
            assert.deepEqual(await tabs(page, 4), ['div.folder', 'input', 'button.btn.sec', 'btnUninstall']);
            await page.keyboard.press('Shift+Tab');
            await page.keyboard.press('Shift+Tab');
            await page.keyboard.press('ArrowDown');
            assert.equal(await page.isChecked('input[value=wipe]'), true, 'an arrow chooses the other option');
            assert.ok(await page.locator('#btnUninstall').evaluate((b) => b.classList.contains('danger')));
            await page.keyboard.press('ArrowUp');
            assert.equal(await page.isChecked('input[value=keep]'), true);
            await page.keyboard.press('Escape');
            assert.equal(await page.isVisible('#formView'), true, 'Escape leaves the form as it is');
            await tabs(page, 2);
            await page.keyboard.press('Space');
            await run.arrived();
            assert.equal(await focused(page), 'workStatus', 'the disabled button hands the focus to the status');
            await page.keyboard.press('Enter');
            assert.equal(run.count, 1, 'a key on the status sends nothing more');
            await run.release({ body: { wipeDocs: false } });
            await page.waitForSelector('#doneView', { state: 'visible' });
            assert.equal(await focused(page), 'button.btn.pri', 'the outcome takes the focus on Close');
            await page.keyboard.press('Enter');
            await page.waitForSelector('#closeNote', { state: 'visible' });
            assert.equal(await focused(page), 'closeNote');
        } finally {
            await context.close();
        }
    });

    test('a right-to-left page mirrors the switches and the bar and keeps folder paths left to right', async () => {
        // Where the switch's knob sits, as a share of the track's width from its left edge.
        const knob = (page, id) => page.evaluate((i) => {
            const track = document.getElementById(i);
            const style = getComputedStyle(track, '::before');
            const shift = new DOMMatrixReadOnly(style.transform === 'none' ? undefined : style.transform).m41;
            return (parseFloat(style.left) + parseFloat(style.width) / 2 + shift) / track.clientWidth;
        }, id);
        const server = { count: 3, install: 'hold', close: {} };
        const { context, page } = await open(SETUP_PAGE, server);
        try {
            await load(page, server, pages.en.setup);
            await page.evaluate(() => document.documentElement.setAttribute('dir', 'rtl'));
            await page.waitForSelector('#freshRow', { state: 'visible' });
            await settle(page);
            assert.ok(await knob(page, 'startFresh') > 0.5, 'an unchecked switch has its knob on the right');
            assert.ok(await knob(page, 'mkDesktop') < 0.5, 'a checked one on the left');
            const box = async (selector) => page.locator(selector).first().boundingBox();
            assert.ok((await box('#mkDesktop')).x < (await box('#desktopText')).x, 'the switches stand left of their texts');
            assert.ok((await box('.browse')).x < (await box('#installDir')).x, 'Browse stands left of its field');
            assert.deepEqual(await page.evaluate(() => ['installDir', 'boardsDir'].map((id) => getComputedStyle(document.getElementById(id)).direction)),
                             ['ltr', 'ltr'], 'folder paths read left to right');
            await expectFits(page, 'rtl setup-found');

            await page.click('#formView .btn.pri');
            await page.waitForSelector('#progressView', { state: 'visible' });
            await settle(page);
            const [track, bar] = [await box('.track'), await box('#progBar')];
            assert.ok(Math.abs(track.x + track.width - (bar.x + bar.width)) < 1 && bar.x > track.x + 1, 'the bar grows from the right');
        } finally {
            await context.close();
        }
    });

    test('a text drawn without its glyphs fails the glyph check', async () => {
        const server = { count: 0, install: {}, close: {} };
        const { context, page } = await open(SETUP_PAGE, server);
        try {
            await load(page, server, pages.en.setup);
            assert.deepEqual(await missingGlyphs(page), []);
            // Tangut, which no font here has.
            await page.evaluate(() => (document.querySelector('.note').textContent += ' \u{17000}'));
            assert.deepEqual((await missingGlyphs(page)).map((m) => m.split(' in ')[0]), ['\u{17000} U+17000']);
        } finally {
            await context.close();
        }
    });
});
