// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of a visit, as a child makes them, for any browser: a driver (chromium.js,
// firefox.js, webkit.js) presses and strokes at logical points and takes screenshots of
// #santa; the checks here read them as the desktop end-to-end suite reads its screenshots.
//
// A driver has: now() in ms; rect() of #santa in CSS pixels; view(area) of a logical area
// (a santa.View); press(x, y) and stroke(points) at logical points; saveShot(name); and
// text(expression) to read a value off the page.
'use strict';

const S = require('./santa');

// A stroke's end is held this long before the pen lifts: the sampler takes the position every
// 10 ms, and on a busy machine its timer may come late; a child's finger rests a moment too.
const HoldMs = 100;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls until probe() returns something truthy. What it waited for happened after the start
// of the last probe that missed (earliest) and before the end of the one that saw it (latest).
async function until(driver, probe, timeoutMs, pauseMs = 30) {
    const start = driver.now();
    let earliest = start;
    for (;;) {
        const asked = driver.now();
        const value = await probe();
        if (value)
            return { ok: true, value, earliest, latest: driver.now() };
        earliest = asked;
        if (driver.now() - start > timeoutMs)
            return { ok: false, earliest, latest: driver.now() };
        await sleep(pauseMs);
    }
}

// A press lands between pressed.from and pressed.to; what it started ended in [earliest,
// latest]. Its length therefore lies in [earliest - to, latest - from]; the check passes where
// that range meets [low, high].
function lasted(pressed, seen, low, high) {
    const shortest = Math.max(0, seen.earliest - pressed.to);
    const longest = seen.latest - pressed.from;
    return {
        ok: longest >= low && shortest <= high,
        text: `${Math.round(shortest)}..${Math.round(longest)} ms, expected ${low}..${high}`,
        estimate: (shortest + longest) / 2,
    };
}

async function timedPress(driver, x, y) {
    const from = driver.now();
    await driver.press(x, y);
    return { from, to: driver.now() };
}

async function raised(driver, button) {
    return S.isRaised(await driver.view(S.ButtonRow), button);
}

// A lowered button leaves nothing of its raised form behind (given a second: a frame may come
// between the lowering and the repaint).
async function checkLowered(driver, g, button) {
    let left = null;
    const clean = await until(driver, async () => {
        const view = await driver.view(S.ButtonRow);
        left = S.isRaised(view, button) ? 'still raised' : S.leftOfRaised(view, button);
        return !left;
    }, 1000, 100);
    if (!clean.ok)
        await driver.saveShot(`trace-of-${button.name.replace(/[^A-Za-z]+/g, '-').replace(/-$/, '').toLowerCase()}`);
    g.check(`"${button.name}" rests with no trace of its raised form`, clean.ok,
        clean.ok ? '' : typeof left === 'string' ? left : `not grey within ${S.describe(left)} for a second`);
}

// Waits for the window: the canvas shows the start pixels.
async function waitForSanta(driver, g, timeoutMs = S.Timeouts.load) {
    const seen = await until(driver, async () => {
        const rect = await driver.rect();
        if (!rect || rect.width < 10 || !rect.canvas)
            return false;
        return S.startPixelsWrong(await driver.view()).length === 0;
    }, timeoutMs, 100);
    let detail = '';
    if (!seen.ok) {
        const rect = await driver.rect().catch(() => null);
        detail = rect && rect.canvas ? S.startPixelsWrong(await driver.view()).join('; ') : 'no canvas in #santa';
    }
    g.require('the window appears with the start pixels', seen.ok, detail);
    return seen;
}

// The rect the page gives #santa: the largest of the window's shape that fits the viewport,
// in whole CSS pixels, centred, with the canvas filling it. Whole pixels cost up to one
// pixel of the shape's exact height or width.
async function checkPlace(driver, g, viewport, { fullWidth = false } = {}) {
    const rect = await driver.rect();
    const { width: vw, height: vh } = viewport;
    let w, h;
    if (vw * S.Height <= vh * S.Width) {
        w = vw;
        h = Math.floor(vw * S.Height / S.Width);
    } else {
        h = vh;
        w = Math.floor(vh * S.Width / S.Height);
    }
    const text = `#santa ${rect.width}x${rect.height} at (${rect.left},${rect.top}) in ${vw}x${vh}`;
    g.check('the window lies whole inside the viewport', rect.left >= 0 && rect.top >= 0
        && rect.left + rect.width <= vw && rect.top + rect.height <= vh, text);
    g.check('the window has its shape, to the pixel', Number.isInteger(rect.width) && Number.isInteger(rect.height)
        && Math.abs(rect.height - rect.width * S.Height / S.Width) < 1, text);
    g.check('the window is as large as fits', rect.width >= w - 1 && rect.height >= h - 1
        && (rect.width === vw || rect.height >= vh - 1), `${text}, the largest is ${w}x${h}`);
    if (rect.width !== w || rect.height !== h)
        g.info(`#santa is ${rect.width}x${rect.height} where the largest of its shape in whole pixels is ${w}x${h}`);
    g.check('the window is centred', Math.abs(rect.left - (vw - rect.width) / 2) <= 1
        && Math.abs(rect.top - (vh - rect.height) / 2) <= 1, text);
    if (fullWidth)
        g.check('the window uses the full width', rect.width === vw, text);
    const canvas = rect.canvas;
    g.check('the canvas fills the window', canvas && Math.abs(canvas.left - rect.left) < 1
        && Math.abs(canvas.top - rect.top) < 1 && Math.abs(canvas.width - rect.width) < 1
        && Math.abs(canvas.height - rect.height) < 1,
        canvas ? `canvas ${canvas.width}x${canvas.height} at (${canvas.left},${canvas.top})` : 'no canvas');
    const start = await driver.view();
    const wrong = S.startPixelsWrong(start);
    g.check('the start pixels are right', wrong.length === 0, wrong.join('; '));
    g.check('"Hallo" is raised, the other steps rest', S.isRaised(start, S.Buttons.Hallo)
        && !S.isRaised(start, S.Buttons.Malmal) && !S.isRaised(start, S.Buttons.Lassehen)
        && !S.isRaised(start, S.Buttons.Bewegmich));
}

async function saidText(driver) {
    const text = await driver.text("(document.getElementById('santa-says') || { textContent: null }).textContent");
    return text === null ? null : text.replace(/\u00a0/g, ' ').trim();
}

// Records what the page's live region is told, each text as it is set, from now on.
async function listen(driver) {
    return driver.text(`(() => {
        const said = document.getElementById('santa-says');
        if (!said)
            return false;
        window.santaSaid = [];
        new MutationObserver((records) => {
            for (const record of records)
                for (const node of record.addedNodes)
                    window.santaSaid.push(node.textContent.replace(/\u00a0/g, ' ').trim());
        }).observe(said, { childList: true, characterData: true, subtree: true });
        return true;
    })()`);
}

function heard(driver) {
    return driver.text('window.santaSaid || null');
}

// "Hallo": only the mouth moves, for 9.8 s, and "Mal mich!" is raised. A press on "Mal mich!"
// during the talk is held, and starts the drawing phase as the talk hands over to it.
async function talk(driver, g) {
    const rest = await driver.view(S.Picture);
    const restMouth = await driver.view(S.Mouth);
    const countdown = await driver.view(S.Countdown);
    const pressed = await timedPress(driver, ...S.Buttons.Hallo.centre);
    // At the start all eight pictures are stacked visible: the first talk frames bring the
    // ones above along, and the wide-open mouth shows for the first cycle's first 850 ms, as
    // on the desktop; its next frames come after. Screenshots asked for in the first 650 ms
    // are taken before then.
    const mouths = new Set();
    const shown = [];
    while (driver.now() - pressed.to < 650) {
        const asked = driver.now() - pressed.from;
        const mouth = await driver.view(S.Mouth);
        const key = mouth.differences(restMouth, S.Mouth) ? mouth.key(S.Mouth).slice(0, 6) : 'rest';
        if (key !== 'rest')
            mouths.add(key);
        if (!shown.length || shown[shown.length - 1].key !== key)
            shown.push({ key, at: Math.round(asked) });
    }
    g.check('the first talk holds the wide-open mouth at first', mouths.size === 1,
        `${mouths.size} mouths in 0.65 s: ${shown.map((s) => `${s.key} from ${s.at} ms`).join(', ')}`);
    let mouthMoves = 0;
    let outside = null;
    while (driver.now() - pressed.to < 3000) {
        const changed = (await driver.view(S.Picture)).differences(rest, S.Picture);
        if (changed && !S.within(changed, S.Mouth))
            outside = changed;
        mouthMoves += changed ? 1 : 0;
        await sleep(40);
    }
    g.check('the talk moves the mouth', mouthMoves > 0, `${mouthMoves} screenshots of a moved mouth in 3 s`);
    g.check('the talk changes nothing but the mouth', !outside, outside && `changed ${S.describe(outside)}`);
    await driver.saveShot('talk');
    await driver.press(...S.Buttons.Malmal.centre); // resting: held until the talk is over
    const seen = await until(driver, () => raised(driver, S.Buttons.Malmal), S.Timeouts.talk);
    g.require('"Mal mich!" is raised after the talk', seen.ok);
    // The desktop suite allows 1.2 s past the talk's 9.8 s for input and screenshots.
    const length = lasted(pressed, seen, S.TalkMs, S.TalkMs + 1200);
    g.check('the talk lasts 9.8 s', length.ok, length.text);
    await checkLowered(driver, g, S.Buttons.Hallo);
    const changed = (await driver.view(S.Picture)).differences(rest, S.Picture);
    g.check('Santa is at rest again after the talk', !changed, changed && `changed ${S.describe(changed)}`);
    const counting = await until(driver,
        async () => !!(await driver.view(S.Countdown)).differences(countdown, S.Countdown), 2500, 50);
    g.require('a press held during the talk starts the drawing phase after it', counting.ok,
        'the countdown did not move within 2.5 s of the hand-over');
    return length;
}

// "Mal mich!": two strokes leave dots where the pointer or finger went. The press starts the
// phase anew: the one the held press started runs short by the countdown's beats that were
// held with it (as on the desktop), so the phase's 40 s are timed from here.
async function draw(driver, g) {
    const rest = await driver.view();
    const pressed = await timedPress(driver, ...S.Buttons.Malmal.centre);
    await sleep(300);
    const row = (from, toX) => {
        const points = [from];
        for (let x = from[0] + 10; x <= toX; x += 10)
            points.push([x, from[1]]);
        return points;
    };
    await driver.stroke(row([150, 150], 250));
    await sleep(200);
    await driver.stroke(row([350, 300], 400));
    if (driver.hover) {
        // Until the pointer moves over the picture again, the sampler keeps the last held point.
        await driver.hover(450, 300);
        await driver.hover(450, 420);
    }
    await sleep(300);
    const dots = await driver.view();
    await driver.saveShot('tracing');
    const darkAt = (x, y) => dots.any({ x, y, w: 1, h: 1 }, S.dark);
    const unchanged = (x, y) => !dots.differences(rest, { x, y, w: 1, h: 1 });
    const missing = [[250, 150], [200, 150], [160, 150], [360, 300], [400, 300]].filter(([x, y]) => !darkAt(x, y));
    g.check('a stroke leaves dots under the pointer', missing.length === 0,
        missing.length ? `no dark pixel at ${missing.map((p) => `(${p})`).join(' ')}` : '');
    g.check('live painting is dots, not lines', unchanged(205, 150) && unchanged(375, 300),
        `(205,150) is ${dots.pixel(205, 150)}, was ${rest.pixel(205, 150)}`);
    g.check('the press itself paints nothing', unchanged(150, 150),
        `(150,150) is ${dots.pixel(150, 150)}, was ${rest.pixel(150, 150)}`);
    return pressed;
}

// The phase runs out: "Las mal Sehen!" is raised 40 s after it started.
async function phaseEnds(driver, g, started) {
    const countdown = (await driver.view(S.Countdown));
    await sleep(1500);
    const later = await driver.view(S.Countdown);
    g.check('the countdown counts', !!later.differences(countdown, S.Countdown));
    const seen = await until(driver, () => raised(driver, S.Buttons.Lassehen), S.Timeouts.phase, 100);
    g.require('"Las mal Sehen!" is raised when the time is up', seen.ok);
    // The countdown's beat runs on from before the phase: its first second may be short.
    const length = lasted(started, seen, S.PhaseMs - 1000, S.PhaseMs + 1200);
    g.check('the phase lasts 40 s', length.ok, length.text);
    await checkLowered(driver, g, S.Buttons.Malmal);
}

// "Las mal Sehen!": the strokes come back as lines on the bare window, then the card.
async function replay(driver, g) {
    await driver.press(...S.Buttons.Lassehen.centre);
    let replayed = null;
    const card = await until(driver, async () => {
        const now = await driver.view();
        if (S.same(now.pixel(30, 330), S.Silver))
            return now;
        replayed = now;
        return false;
    }, S.Timeouts.replay, 50);
    g.require('the greeting card shows after the replay', card.ok);
    await driver.saveShot('card');
    const darkAt = (x, y) => replayed.any({ x, y, w: 1, h: 1 }, S.dark);
    const gaps = [];
    for (let x = 160; x <= 250; x += 5)
        if (!darkAt(x, 150)) gaps.push([x, 150]);
    for (let x = 360; x <= 400; x += 5)
        if (!darkAt(x, 300)) gaps.push([x, 300]);
    g.check('the replay draws the strokes as lines', gaps.length === 0,
        gaps.length ? `gaps at ${gaps.map((p) => `(${p})`).join(' ')}` : '');
    g.check('no line to where the pen went up', S.same(replayed.pixel(300, 225), S.Grey),
        `(300,225) is ${replayed.pixel(300, 225)}`);
    g.check('the pictures are gone during the replay', S.same(replayed.pixel(10, 10), S.Grey),
        `(10,10) is ${replayed.pixel(10, 10)}`);
    const offered = await until(driver, () => raised(driver, S.Buttons.Bewegmich), S.Timeouts.card);
    g.require('"Beweg mich!" is raised after the card', offered.ok);
    const length = lasted({ from: card.earliest, to: card.latest }, offered, 3000 - 100, 3000 + 1200);
    g.check('the card shows for three seconds', length.ok, length.text);
    g.check('the card is gone', S.same((await driver.view()).pixel(30, 330), S.Grey));
    await checkLowered(driver, g, S.Buttons.Lassehen);
}

// "Beweg mich!": Santa rocks his head and teases, then "Mal mich!" is offered again.
async function wobble(driver, g, rest) {
    const pressed = await timedPress(driver, ...S.Buttons.Bewegmich.centre);
    await sleep(1000);
    const during = await driver.view();
    await driver.saveShot('wobble');
    const changed = during.differences(rest, S.Picture);
    g.check('the head rocks', changed && !S.within(changed, S.Mouth, 0), `changed ${S.describe(changed)}`);
    g.check('the message line teases', during.any(S.Message, (c) => S.same(c, S.Lime)));
    const seen = await until(driver, () => raised(driver, S.Buttons.Malmal), S.Timeouts.wobble);
    g.require('"Mal mich!" is raised after the wobble', seen.ok);
    const length = lasted(pressed, seen, 8000, 8000 + 1200);
    g.check('the wobble lasts 8 s', length.ok, length.text);
    const end = await driver.view();
    await driver.saveShot('again');
    await checkLowered(driver, g, S.Buttons.Bewegmich);
    g.check('the teasing is gone', !end.any(S.Message, (c) => S.same(c, S.Lime)));
    const left = end.differences(rest, S.Picture);
    g.check('Santa is at rest after the wobble', !left, left && `changed ${S.describe(left)}`);
}

// The crossed-out loudspeaker: the talk with the greeting as subtitles, told whole to a
// screen reader. The plain loudspeaker takes its place as it ends: a second delivery of the
// same press would be held until then and start the plain talk there.
async function subtitledTalk(driver, g) {
    const rest = await driver.view(S.Picture);
    const crossedOut = await driver.view(S.Loudspeaker);
    const subtitled = async () => (await driver.view(S.Message)).any(S.Message, (c) => S.same(c, S.Lime));
    const pressed = await timedPress(driver, S.Loudspeaker.x + S.Loudspeaker.w / 2, S.Loudspeaker.y + S.Loudspeaker.h / 2);
    const said = await until(driver, async () => (await saidText(driver)) === S.Greeting, 3000, 50);
    g.check('the live region tells the greeting whole', said.ok,
        said.ok ? '' : `it says ${JSON.stringify(await saidText(driver))}`);
    if (driver.accessibleSaid) {
        const told = await driver.accessibleSaid();
        g.check('the accessible tree has the greeting in the live region', told === S.Greeting, JSON.stringify(told));
    }
    const subtitles = await until(driver, subtitled, 3000, 50);
    g.require('the subtitles run in the message line', subtitles.ok);
    const ended = await until(driver, async () => !(await subtitled()), S.Timeouts.subtitledTalk, 50);
    g.require('the subtitles are gone after the subtitled talk', ended.ok);
    const length = lasted(pressed, ended, S.SubtitledTalkMs, S.SubtitledTalkMs + 1200);
    g.check('the subtitled talk lasts 18.5 s', length.ok, length.text);
    const plain = await driver.view(S.Loudspeaker);
    g.check('the plain loudspeaker is offered after it', !!plain.differences(crossedOut, S.Loudspeaker));
    const after = await saidText(driver);
    g.check('the live region says that "Mal mich!" is offered again', after === 'Mal mich!', JSON.stringify(after));
    if (driver.accessibleSaid) {
        const told = await driver.accessibleSaid();
        g.check('the accessible tree\'s live region follows', told === 'Mal mich!', JSON.stringify(told));
    }
    let moved = null;
    const watched = driver.now();
    while (driver.now() - watched < 1500) {
        moved = moved || (await driver.view(S.Picture)).differences(rest, S.Picture);
        if ((await driver.view(S.Loudspeaker)).differences(plain, S.Loudspeaker))
            moved = moved || { ...S.Loudspeaker };
        await sleep(50);
    }
    g.check('one press starts one talk', !moved, moved && `after the talk ${S.describe(moved)} changed: the press came twice`);
}

// The short visit the other browsers make: the window, the talk, a stroke.
async function shortVisit(driver, g, viewport, began) {
    const loaded = await waitForSanta(driver, g);
    g.info(`Santa showed ${Math.round(loaded.latest - began)} ms after the navigation began`);
    await checkPlace(driver, g, viewport);
    await driver.saveShot('start');
    await listen(driver);
    const length = await talk(driver, g);
    g.info(`the talk handed over after about ${Math.round(length.estimate)} ms`);
    await draw(driver, g);
    const said = await heard(driver);
    g.check('the live region is told "Mal mich!", then the time left at each start', said && said[0] === 'Mal mich!'
        && said[1] === 'Restzeit: 40' && said[2] === 'Restzeit: 40', JSON.stringify(said));
}

// What the drivers of a page share where the page answers page.evaluate (Playwright,
// Puppeteer): the clock, Santa's place and reading the page.
class PageDriver {
    constructor(page) {
        this.page = page;
    }

    now() {
        return performance.now();
    }

    async rect() {
        this.lastRect = await this.page.evaluate(S.santaRect);
        return this.lastRect;
    }

    async text(expression) {
        return this.page.evaluate(expression);
    }

    // The mouse with its left button held; 30 ms between moves, as the desktop suite strokes.
    async stroke(points) {
        const rect = this.lastRect || await this.rect();
        const at = (p) => S.toPage(rect, ...p);
        await this.page.mouse.move(...at(points[0]));
        await this.page.mouse.down();
        for (const p of points.slice(1)) {
            await sleep(30);
            await this.page.mouse.move(...at(p));
        }
        await sleep(HoldMs);
        await this.page.mouse.up();
    }
}

module.exports = {
    PageDriver, HoldMs, sleep, until, lasted, timedPress, raised, waitForSanta, checkPlace, saidText, listen, heard, talk, draw,
    phaseEnds, replay, wobble, subtitledTalk, shortVisit,
};
