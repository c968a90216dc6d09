// The language of the pages and of the install's sentences, as the program under Wine picks it:
// from the display language (which Wine takes from LC_ALL of its process), through the parent
// language, to English; --lang in the display language's place. Arabic and Hebrew pages are
// mirrored with their folders left to right; the count sentences take each plural form.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser } from './lib/browser.mjs';
import { openSetup, openUninstall } from './lib/fixtures.mjs';
import { Sandbox, startSetup } from './lib/sessions.mjs';

let browser;
before(async () => (browser = await launchBrowser()));
after(() => browser?.close());

// The page's language, its title and the install's answer to a boards folder that is no full path.
async function setupSpeaks(t, { display, args = [] }) {
    const sandbox = await Sandbox.create('languages');
    const session = await startSetup(sandbox, { args, unixEnvironment: display ? { LC_ALL: display } : {} });
    t.after(async () => {
        await session.stop();
        await sandbox.remove();
    });
    const page = await (await fetch(session.url)).text();
    const reply = await fetch(session.url + 'api/setup/install', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ installDir: 'C:\\Apps\\Tessarine', boardsDir: 'Boards' }),
    });
    return {
        lang: /<html lang="([^"]*)"/.exec(page)?.[1],
        dir: /<html [^>]*dir="([^"]*)"/.exec(page)?.[1],
        title: /<title>([^<]*)<\/title>/.exec(page)?.[1],
        status: reply.status,
        error: (await reply.json()).error,
    };
}

describe('the language of the pages', () => {
    const cases = [
        {
            name: 'German from the display language',
            display: 'de_DE.UTF-8',
            expected: { lang: 'de', dir: 'ltr', title: 'Tessarine installieren', status: 500,
                        error: 'Der Board-Ordner „Boards“ ist kein vollständiger Pfad. Geben Sie einen an, der mit einem Laufwerk wie C:\\ oder mit einer Netzwerkfreigabe wie \\\\server\\share\\ beginnt.' },
        },
        {
            name: 'French for Canadian French, the parent language',
            display: 'fr_CA.UTF-8',
            expected: { lang: 'fr', dir: 'ltr', title: 'Installer Tessarine', status: 500,
                        error: 'Le dossier des tableaux «\u00a0Boards\u00a0» n’est pas un chemin complet. Indiquez-en un qui commence par un lecteur, comme C:\\, ou par un partage réseau, comme \\\\server\\share\\.' },
        },
        {
            name: 'English for a language the program does not have',
            display: 'sv_SE.UTF-8',
            expected: { lang: 'en', dir: 'ltr', title: 'Install Tessarine', status: 500,
                        error: 'The boards folder "Boards" is not a full path. Give one that starts with a drive, such as C:\\, or with a network share, such as \\\\server\\share\\.' },
        },
        {
            name: 'Traditional Chinese for Taiwan',
            display: 'zh_TW.UTF-8',
            expected: { lang: 'zh-TW', dir: 'ltr', title: '安裝 Tessarine', status: 500,
                        error: '白板資料夾「Boards」不是完整路徑。請提供以磁碟機（例如 C:\\）或網路共用（例如 \\\\server\\share\\）開頭的路徑。' },
        },
        {
            name: 'Traditional Chinese for Hong Kong, never the simplified script',
            display: 'zh_HK.UTF-8',
            expected: { lang: 'zh-TW', dir: 'ltr', title: '安裝 Tessarine', status: 500,
                        error: '白板資料夾「Boards」不是完整路徑。請提供以磁碟機（例如 C:\\）或網路共用（例如 \\\\server\\share\\）開頭的路徑。' },
        },
        {
            name: 'Korean',
            display: 'ko_KR.UTF-8',
            expected: { lang: 'ko', dir: 'ltr', title: 'Tessarine 설치', status: 500,
                        error: '보드 폴더 "Boards"은(는) 전체 경로가 아닙니다. C:\\ 같은 드라이브나 \\\\server\\share\\ 같은 네트워크 공유로 시작하는 경로를 입력하세요.' },
        },
        {
            // The folder and the example paths stand between U+2066 and U+2069: left to right.
            name: 'Arabic for Egypt, right to left',
            display: 'ar_EG.UTF-8',
            expected: { lang: 'ar', dir: 'rtl', title: 'تثبيت Tessarine', status: 500,
                        error: 'مجلد اللوحات «\u2066Boards\u2069» ليس مسارًا كاملًا. أدخل مسارًا يبدأ بمحرك أقراص مثل \u2066C:\\\u2069 أو بمجلد مشترك على الشبكة مثل \u2066\\\\server\\share\\\u2069.' },
        },
        {
            name: 'Hebrew for Israel, right to left',
            display: 'he_IL.UTF-8',
            expected: { lang: 'he', dir: 'rtl', title: 'התקנת Tessarine', status: 500,
                        error: 'תיקיית הלוחות "\u2066Boards\u2069" אינה נתיב מלא. יש לציין נתיב שמתחיל בכונן, כמו \u2066C:\\\u2069, או בשיתוף ברשת, כמו \u2066\\\\server\\share\\\u2069.' },
        },
        {
            name: '--lang over the display language',
            display: 'de_DE.UTF-8',
            args: ['--lang', 'pt-BR'],
            expected: { lang: 'pt-BR', dir: 'ltr', title: 'Instalar Tessarine', status: 500,
                        error: 'A pasta de quadros “Boards” não é um caminho completo. Informe um que comece com uma unidade, como C:\\, ou com um compartilhamento de rede, como \\\\server\\share\\.' },
        },
        {
            name: '--lang matched as the display language is',
            args: ['--lang', 'zh-Hans-CN'],
            expected: { lang: 'zh-CN', dir: 'ltr', title: '安装 Tessarine', status: 500,
                        error: '白板文件夹“Boards”不是完整路径。请提供以驱动器（如 C:\\）或网络共享（如 \\\\server\\share\\）开头的路径。' },
        },
        {
            name: 'the mirrored pseudo-language',
            args: ['--lang', 'qps-plocm'],
            expected: { lang: 'qps-plocm', dir: 'rtl', title: '[!! ĺőŕéḿ Îñšţáľľ Tessarine', status: 500,
                        error: '[!! ĺőŕéḿ íṕšúḿ ďőľőŕ šíţ áḿéţ çőñšéç ĺőŕéḿ íṕšúḿ ďőľőŕ Ţhé böářďš föľďéř "\u2066Boards\u2069" íš ñöţ á füľľ páţh. Ğívé öñé ţháţ šţářţš wíţh á ďřívé, šüçh áš Ç:\\, öř wíţh á ñéţwöřķ šhářé, šüçh áš \\\\šéřvéř\\šhářé\\. !!]' },
        },
    ];
    for (const c of cases) {
        test(c.name, async (t) => {
            assert.deepEqual(await setupSpeaks(t, c), c.expected);
        });
    }

    test('the uninstall page in Japanese from the display language', async (t) => {
        const { page } = await openUninstall(t, browser, { unixEnvironment: { LC_ALL: 'ja_JP.UTF-8' } });
        assert.equal(await page.getAttribute('html', 'lang'), 'ja');
        assert.equal(await page.title(), 'Tessarine のアンインストール');
        assert.equal(await page.textContent('.sub'), 'Tessarine v1.0.0 をこの PC から削除します');
        assert.equal(await page.textContent('#btnUninstall'), 'アンインストール');
    });
});

describe('right to left', () => {
    // Where an element lies across the page: its left edge.
    const left = async (page, selector) => (await page.locator(selector).boundingBox()).x;

    test('the setup page in Arabic is mirrored and keeps its folders left to right', async (t) => {
        const { page } = await openSetup(t, browser, { unixEnvironment: { LC_ALL: 'ar_EG.UTF-8' } });
        assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.dir]), ['ar', 'rtl']);
        assert.ok(await left(page, '#boardsDir + .browse') < await left(page, '#boardsDir'), '"Browse…" stands left of its field');
        assert.deepEqual(await page.evaluate(() => ['installDir', 'boardsDir'].map((id) => getComputedStyle(document.getElementById(id)).direction)),
                         ['ltr', 'ltr']);
        assert.equal(await page.locator('#freshHint code').evaluate((e) => getComputedStyle(e).direction), 'ltr');
    });

    test('the uninstall page in Hebrew is mirrored and keeps its folder left to right', async (t) => {
        const { page } = await openUninstall(t, browser, { unixEnvironment: { LC_ALL: 'he_IL.UTF-8' } });
        assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.dir]), ['he', 'rtl']);
        assert.equal(await page.title(), 'הסרת ההתקנה של Tessarine');
        assert.ok(await left(page, '#btnUninstall') < await left(page, '.btns .sec'), 'the uninstall button stands left of "Cancel"');
        assert.equal(await page.locator('.folder').evaluate((e) => getComputedStyle(e).direction), 'ltr');
        // The names of files in use, each held left to right in the right-to-left sentence.
        const message = await page.evaluate(() => (TEXTS.inUse.replace('{files}', () => ['a.dll', 'b.exe'].map(leftToRight).reduce((a, b) => joined(TEXTS.fileJoin, a, b)))));
        assert.equal(message, ' הקבצים האלה היו בשימוש ונשארו במקומם: \u2066a.dll\u2069, \u2066b.exe\u2069.');
    });
});

// The count sentences in every plural form that Polish and Arabic give a whole number, and in
// Hebrew, which gives no sentence of its own for its form "two" and takes "other" there: the board
// count of the setup page's scan and the deleted boards of a wipe that kept one.
describe('the count sentences in the plural forms of the language', () => {
    const cases = [
        {
            lang: 'pl',
            found: {
                one: (n) => `Znaleziono ${n} istniejącą tablicę — zostanie zachowana.`,
                few: (n) => `Znaleziono ${n} istniejące tablice — zostaną zachowane.`,
                many: (n) => `Znaleziono ${n} istniejących tablic — zostaną zachowane.`,
            },
            wiped: (deleted) => `Usunięto Tessarine i skróty. ${deleted}; 1 zachowana w głębiej zagnieżdżonym folderze.`,
            deleted: {
                one: (n) => `${n} tablica usunięta`,
                few: (n) => `${n} tablice usunięte`,
                many: (n) => `${n} tablic usuniętych`,
            },
            forms: { 1: 'one', 2: 'few', 3: 'few', 5: 'many', 11: 'many', 12: 'many', 22: 'few', 100: 'many' },
        },
        {
            lang: 'ar',
            found: {
                one: () => 'تم العثور على لوحة واحدة موجودة، وسيتم الاحتفاظ بلوحاتك.',
                two: () => 'تم العثور على لوحتين موجودتين، وسيتم الاحتفاظ بلوحاتك.',
                few: (n) => `تم العثور على ${n} لوحات موجودة، وسيتم الاحتفاظ بلوحاتك.`,
                many: (n) => `تم العثور على ${n} لوحةً موجودةً، وسيتم الاحتفاظ بلوحاتك.`,
                other: (n) => `تم العثور على ${n} لوحة موجودة، وسيتم الاحتفاظ بلوحاتك.`,
            },
            wiped: (deleted) => `تمت إزالة Tessarine والاختصارات. ${deleted}؛ بقيت لوحة واحدة في مجلد فرعي أعمق.`,
            deleted: {
                one: () => 'حُذفت لوحة واحدة',
                two: () => 'حُذفت لوحتان',
                few: (n) => `حُذفت ${n} لوحات`,
                many: (n) => `حُذفت ${n} لوحةً`,
                other: (n) => `حُذفت ${n} لوحة`,
            },
            forms: { 1: 'one', 2: 'two', 3: 'few', 5: 'few', 11: 'many', 12: 'many', 22: 'many', 100: 'other' },
        },
        {
            lang: 'he',
            found: {
                one: () => 'נמצא לוח קיים אחד – הלוחות שלך יישמרו.',
                other: (n) => `נמצאו ${n} לוחות קיימים – הלוחות שלך יישמרו.`,
            },
            wiped: (deleted) => `Tessarine וקיצורי הדרך הוסרו. ${deleted}; לוח אחד נשאר בתיקיית משנה עמוקה יותר.`,
            deleted: {
                one: () => 'לוח אחד נמחק',
                other: (n) => `${n} לוחות נמחקו`,
            },
            forms: { 1: 'one', 2: 'other', 3: 'other', 100: 'other' },
        },
    ];
    for (const c of cases) {
        test(`${c.lang}: the boards found`, async (t) => {
            let count = 0;
            const { page } = await openSetup(t, browser, { args: ['--lang', c.lang] });
            await page.route('**/api/setup/scan', (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify({ count }) }));
            for (const [n, form] of Object.entries(c.forms)) {
                count = Number(n);
                await page.fill('#boardsDir', `C:\\Boards${n}`);
                const expected = c.found[form](n);
                await page.waitForFunction((text) => document.getElementById('boardsStatus').textContent === text, expected, { timeout: 10000 })
                    .catch(async () => assert.equal(await page.textContent('#boardsStatus'), expected, `${n} boards`));
            }
        });

        test(`${c.lang}: the boards deleted`, async (t) => {
            const { page } = await openUninstall(t, browser, { args: ['--lang', c.lang] });
            for (const [n, form] of Object.entries(c.forms)) {
                const message = await page.evaluate((deleted) => doneMessage({ wipeDocs: true, boards: { used: true, deleted, kept: 1, notDeleted: 0 } }), Number(n));
                assert.equal(message, c.wiped(c.deleted[form](n)), `${n} boards`);
            }
        });
    }
});
