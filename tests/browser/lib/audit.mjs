// What every state of a page is checked for: a screenshot to look at, no scrolling at the app
// window's size, and no serious or critical accessibility violation found by axe-core.

import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { settle } from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const artifactsDir = path.resolve(here, '..', 'artifacts');
const axeSource = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

export async function auditState(page, name) {
    await settle(page);
    mkdirSync(artifactsDir, { recursive: true });
    await page.screenshot({ path: path.join(artifactsDir, `${name}.png`) });

    const size = await page.evaluate(() => ({
        scrollHeight: document.scrollingElement.scrollHeight,
        scrollWidth: document.scrollingElement.scrollWidth,
        innerHeight,
        innerWidth,
    }));
    assert.ok(size.scrollHeight <= size.innerHeight && size.scrollWidth <= size.innerWidth,
              `${name}: the page scrolls: ${JSON.stringify(size)}`);

    await expectNoSeriousViolations(page, name);
}

// Runs axe-core on the page and fails on any serious or critical violation.
export function expectNoSeriousViolations(page, name) {
    return expectNoViolations(page, name, ['serious', 'critical']);
}

// What axe leaves undecided ("incomplete") and why that is no fault here; anything else it leaves
// undecided fails the audit as a violation does. Each entry is { id, reason, media } with a comment
// that says why: the rule, the check's reason (axe's message key) and the media query of the
// themes where it holds. None is needed: the one such result seen, a button's text in a contrast
// theme, which Chromium paints in the system's colour but reports (as -webkit-text-fill-color) in
// the page's, the pages' style sheet mends by giving that property the system's colour.
const EXPLAINED = [];

// Runs axe-core on the page and fails on any violation of the impacts given (by default all), and
// on any undecided result that EXPLAINED does not explain.
export async function expectNoViolations(page, name, impacts = ['minor', 'moderate', 'serious', 'critical']) {
    if (!(await page.evaluate(() => typeof window.axe === 'object'))) {
        await page.addScriptTag({ path: axeSource });
    }
    const { violations, incomplete, media } = await page.evaluate(async ({ counted, queries }) => {
        const result = await window.axe.run(document, { resultTypes: ['violations', 'incomplete'] });
        const reasons = (node) => [...node.any, ...node.all, ...node.none].map((c) => c.data?.messageKey ?? c.id);
        return {
            violations: result.violations
                .filter((v) => counted.includes(v.impact))
                .map((v) => ({
                    id: v.id,
                    impact: v.impact,
                    nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary}`),
                })),
            incomplete: result.incomplete.flatMap((v) => v.nodes.map((n) => ({
                id: v.id, target: n.target.join(' '), reasons: reasons(n), summary: n.failureSummary,
            }))),
            media: queries.filter((query) => matchMedia(query).matches),
        };
    }, { counted: impacts, queries: EXPLAINED.map((e) => e.media) });
    assert.deepEqual(violations, [], `${name}: accessibility violations:\n${JSON.stringify(violations, null, 2)}`);
    const unexplained = incomplete.filter((r) => !EXPLAINED.some((e) => e.id === r.id && r.reasons.includes(e.reason) &&
        media.includes(e.media)));
    assert.deepEqual(unexplained, [], `${name}: axe could not decide:\n${JSON.stringify(unexplained, null, 2)}`);
}
