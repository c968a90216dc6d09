// What a page's look is checked for beyond axe: every text drawn with real glyphs, only the
// system's colours in a contrast theme, and 3:1 for the boundaries and states of the controls.

// The characters of the page's texts (its text nodes and the values of its fields) that no font
// has, as "CHAR U+XXXX in FONT: TEXT". Each is drawn in its element's font beside a character
// that no font has (U+0378, unassigned), whose picture is the missing-glyph box (or nothing, for
// a font whose box is empty); a text character drawn the same has no glyph. White space and
// format characters draw nothing by right and are left out.
export function missingGlyphs(page) {
    return page.evaluate(() => {
        const size = 64;
        const canvas = document.createElement('canvas');
        canvas.width = size;
        canvas.height = size;
        const context = canvas.getContext('2d', { willReadFrequently: true });
        const draw = (font, text) => {
            context.clearRect(0, 0, size, size);
            context.font = font;
            context.fillText(text, 8, 44);
            return context.getImageData(0, 0, size, size).data;
        };
        const same = (a, b) => a.every((value, i) => value === b[i]);
        const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
        const texts = [];
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            const parent = node.parentElement;
            if (parent.closest('script, style') === null && shown(parent)) texts.push([parent, node.data]);
        }
        for (const field of document.querySelectorAll('input[type=text]')) if (shown(field)) texts.push([field, field.value]);

        const missing = [];
        const boxes = new Map();
        const checked = new Set();
        for (const [element, text] of texts) {
            const style = getComputedStyle(element);
            const font = `${style.fontStyle} ${style.fontWeight} 40px ${style.fontFamily}`;
            if (!boxes.has(font)) boxes.set(font, draw(font, '\u0378'));
            for (const char of text) {
                if (/[\s\p{Cf}\p{Cc}]/u.test(char) || checked.has(font + char)) continue;
                checked.add(font + char);
                if (same(draw(font, char), boxes.get(font))) {
                    const code = char.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
                    missing.push(`${char} U+${code} in ${style.fontFamily}: ${text.trim()}`);
                }
            }
        }
        return missing;
    });
}

// The system colours, as the page resolves them in the current theme (a probe element that the
// contrast theme leaves alone reads each one).
export const SYSTEM_COLOURS = ['Canvas', 'CanvasText', 'LinkText', 'VisitedText', 'ActiveText', 'ButtonFace',
    'ButtonText', 'ButtonBorder', 'Field', 'FieldText', 'Highlight', 'HighlightText', 'SelectedItem',
    'SelectedItemText', 'Mark', 'MarkText', 'GrayText', 'AccentColor', 'AccentColorText'];

// Each colour that a shown element or its ::before and ::after paints and that is not one of the
// system colours: its text, background, the borders and outline it draws, shadows, the accent of
// a native control; a gradient, or an opacity that blends colours, counts as well.
export function unsystemColours(page) {
    return page.evaluate((names) => {
        const probe = document.createElement('div');
        probe.style.forcedColorAdjust = 'none';
        document.body.append(probe);
        const system = new Map();
        for (const name of names) {
            probe.style.color = name;
            system.set(getComputedStyle(probe).color, name);
        }
        probe.remove();
        const colours = (value) => value.match(/rgba?\([^)]*\)/g) ?? [];
        const clear = (colour) => /^rgba\(.*,\s*0\)$/.test(colour);
        const label = (e) => (e.id ? `#${e.id}` : `${e.tagName.toLowerCase()}${e.className ? '.' + [...e.classList].join('.') : ''}`);

        const found = [];
        const elements = [document.documentElement, document.body, ...document.body.querySelectorAll('*')]
            .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden' && !e.classList.contains('sr'));
        for (const element of elements) {
            for (const pseudo of ['', '::before', '::after']) {
                const style = getComputedStyle(element, pseudo || null);
                if (pseudo && style.content === 'none') continue;
                const where = label(element) + pseudo;
                // The text colour counts where there is text: elsewhere only a border or an outline
                // of currentcolor would show it, and those are read as they are.
                const text = pseudo ? style.content !== '""' : element.matches('input[type=text]') ||
                    [...element.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.data.trim());
                const painted = [['background-color', style.backgroundColor]];
                if (text) painted.push(['color', style.color]);
                for (const side of ['top', 'right', 'bottom', 'left']) {
                    if (style[`border-${side}-style`] !== 'none' && parseFloat(style[`border-${side}-width`]) > 0) {
                        painted.push([`border-${side}-color`, style[`border-${side}-color`]]);
                    }
                }
                if (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) painted.push(['outline-color', style.outlineColor]);
                for (const property of ['box-shadow', 'text-shadow', 'filter']) {
                    for (const colour of colours(style.getPropertyValue(property))) painted.push([property, colour]);
                }
                if (element.matches('input[type=radio], input[type=checkbox]') && style.appearance !== 'none' && style.accentColor !== 'auto') {
                    painted.push(['accent-color', style.accentColor]);
                }
                for (const [property, colour] of painted) {
                    if (!clear(colour) && !system.has(colour)) found.push(`${where} ${property} ${colour}`);
                }
                if (/gradient/.test(style.backgroundImage)) found.push(`${where} background-image ${style.backgroundImage}`);
                if (!pseudo && parseFloat(style.opacity) < 1) found.push(`${where} opacity ${style.opacity}`);
            }
        }
        return found;
    }, SYSTEM_COLOURS);
}

// The contrast ratio of two colours (WCAG 2), each as the computed "rgb(...)" text; a colour that
// is not opaque is first laid on `under`.
export function contrast(a, b, under = 'rgb(255, 255, 255)') {
    const parse = (text) => text.match(/[\d.]+/g).map(Number);
    const opaque = (text) => {
        const [r, g, bl, alpha = 1] = parse(text);
        if (alpha >= 1) return [r, g, bl];
        const base = opaque(under);
        return [r, g, bl].map((c, i) => c * alpha + base[i] * (1 - alpha));
    };
    const luminance = (rgb) => {
        const [r, g, bl] = rgb.map((c) => {
            const s = c / 255;
            return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
    };
    const [la, lb] = [luminance(opaque(a)), luminance(opaque(b))];
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}
