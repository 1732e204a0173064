// SPDX-License-Identifier: GPL-3.0-or-later
// The web version in Debian's Chromium, on a desktop, a phone and a tablet at once (one
// browser, a context each): the window's place, a whole visit with the mouse or a finger,
// the start against the desktop's own screenshot, the mirror for screen readers, no scroll
// or zoom under a stroke, and Santa coming back offline.
//
// Usage: node chromium.js URL [device...]   (devices: desktop phone tablet; all by default)
'use strict';

const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const S = require('./lib/santa');
const V = require('./lib/visit');
const { Report, Abort, runScript } = require('./lib/report');
const { launchChromium, screenshotFolder } = require('./lib/browsers');

const Devices = {
    desktop: { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 },
    phone: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    tablet: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true },
};

// What the tests need of a page in Chromium, in the window's logical pixels.
class ChromiumDriver extends V.PageDriver {
    constructor(name, context, page, cdp, device) {
        super(page);
        this.name = name;
        this.context = context;
        this.cdp = cdp;
        this.device = device;
        this.touch = !!device.hasTouch;
        this.ratio = device.deviceScaleFactor;
        this.hover = this.touch ? null : (x, y) => this.page.mouse.move(...S.toPage(this.lastRect, x, y));
    }

    async view(area = { x: 0, y: 0, w: S.Width, h: S.Height }) {
        const rect = await this.rect();
        const clip = S.clipOf(rect, area);
        const buffer = await this.page.screenshot({ clip, scale: 'device', caret: 'initial' });
        return new S.View(buffer, rect, clip, this.ratio);
    }

    async press(x, y) {
        const [px, py] = S.toPage(this.lastRect || await this.rect(), x, y);
        if (this.touch)
            await this.page.touchscreen.tap(px, py);
        else
            await this.page.mouse.click(px, py);
    }

    // A finger through Chromium's own touch input (playwright has taps only), at the mouse's
    // pace; or the mouse.
    async stroke(points) {
        if (!this.touch)
            return super.stroke(points);
        const rect = this.lastRect || await this.rect();
        const at = (p) => S.toPage(rect, ...p);
        const touch = (type, p) => this.cdp.send('Input.dispatchTouchEvent', {
            type, touchPoints: p ? [{ x: at(p)[0], y: at(p)[1], id: 1, radiusX: 4, radiusY: 4, force: 1 }] : [],
        });
        await touch('touchStart', points[0]);
        for (const p of points.slice(1)) {
            await V.sleep(30);
            await touch('touchMove', p);
        }
        await V.sleep(V.HoldMs);
        await touch('touchEnd', null);
    }

    async saveShot(name) {
        await this.page.screenshot({ path: path.join(screenshotFolder(), `chromium-${this.name}-${name}.png`) });
    }

    accessibleSaid() {
        return statusText(this);
    }
}

// The accessible tree Chromium gives a screen reader: the step buttons and the loudspeaker,
// each disabled as it looks, and each over its picture on the canvas.
async function checkAccessibleTree(driver, g) {
    const hasMirror = await driver.page.evaluate(() => !!document.getElementById('santa-controls'));
    g.require('the page has the mirror for screen readers (#santa-controls)', hasMirror,
        hasMirror ? '' : 'no #santa-controls in the page: the program cannot mirror its controls');
    const { nodes } = await driver.cdp.send('Accessibility.getFullAXTree');
    const buttons = new Map();
    for (const node of nodes) {
        if (node.ignored || !node.role || node.role.value !== 'button' || !node.name)
            continue;
        const disabled = (node.properties || []).some((p) => p.name === 'disabled' && p.value.value === true);
        buttons.set(node.name.value, { disabled, node });
    }
    const names = [...buttons.keys()];
    const steps = Object.values(S.Buttons).map((b) => b.name);
    g.check('the accessible tree holds the four steps and the loudspeaker',
        steps.every((name) => buttons.has(name)) && buttons.has('ohne Lautsprecher'), `buttons: ${JSON.stringify(names)}`);
    const view = await driver.view();
    const mismatched = Object.values(S.Buttons).filter((b) => buttons.has(b.name)
        && buttons.get(b.name).disabled === S.isRaised(view, b)).map((b) => b.name);
    g.check('each step is enabled exactly where it is raised', mismatched.length === 0 && buttons.has('Hallo')
        && !buttons.get('Hallo').disabled, mismatched.length ? `disabled state wrong for ${mismatched.join(', ')}` : '');
    g.check('the loudspeaker is enabled', buttons.has('ohne Lautsprecher') && !buttons.get('ohne Lautsprecher').disabled);
    // A finger exploring the screen finds each button where it is drawn.
    const places = await driver.page.evaluate(() => [...document.querySelectorAll('#santa-controls button')]
        .filter((b) => !b.hidden).map((b) => {
            const r = b.getBoundingClientRect();
            return { name: b.textContent, x: r.left + r.width / 2, y: r.top + r.height / 2 };
        }));
    const rect = await driver.rect();
    const misplaced = Object.values(S.Buttons).filter((b) => {
        const place = places.find((p) => p.name === b.name);
        if (!place)
            return true;
        const [x, y] = S.toPage(rect, ...b.centre);
        const tolerance = 4 * rect.width / S.Width;
        return Math.abs(place.x - x) > tolerance || Math.abs(place.y - y) > tolerance;
    }).map((b) => b.name);
    g.check('each mirrored button lies over its picture', misplaced.length === 0, misplaced.join(', '));
    const status = nodes.find((n) => !n.ignored && n.role && n.role.value === 'status');
    const region = await driver.page.evaluate(() => {
        const said = document.getElementById('santa-says');
        return said && { live: said.getAttribute('aria-live'), role: said.getAttribute('role') };
    });
    g.check('the live region is a polite status', status && region && region.live === 'polite' && region.role === 'status',
        JSON.stringify(region));
}

// The live region's text as the accessible tree has it.
async function statusText(driver) {
    const { nodes } = await driver.cdp.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const status = nodes.find((n) => !n.ignored && n.role && n.role.value === 'status');
    if (!status)
        return null;
    const texts = [];
    const walk = (node) => {
        if (node.role && node.role.value === 'StaticText' && node.name)
            texts.push(node.name.value);
        for (const id of node.childIds || [])
            if (byId.has(id)) walk(byId.get(id));
    };
    walk(status);
    return texts.join('').replace(/\u00a0/g, ' ').trim();
}

// At 502x447 and scale 1 the page shows the window at its own size: the same pixels as the
// desktop program's start (docs/1-hallo.png).
async function checkAtScale1(driver, g) {
    const reference = new S.View(fs.readFileSync(path.join(__dirname, '../../docs/1-hallo.png')),
        { left: 0, top: 0, width: S.Width, height: S.Height }, { x: 0, y: 0, width: S.Width, height: S.Height }, 1);
    await driver.page.setViewportSize({ width: S.Width, height: S.Height });
    let best = null;
    const seen = await V.until(driver, async () => {
        const rect = await driver.rect();
        if (rect.width !== S.Width || rect.height !== S.Height)
            return false;
        const view = await driver.view();
        const changed = view.differences(reference);
        let count = 0;
        if (changed && !changed.sizeChanged) {
            const a = view.image.data, b = reference.image.data;
            for (let i = 0; i < a.length; i += 4)
                if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) count += 1;
        }
        if (!best || (changed && count < best.count))
            best = { changed, count };
        return !changed;
    }, 10000, 200);
    await driver.saveShot('scale1');
    g.check('at 502x447 the window matches docs/1-hallo.png pixel for pixel', seen.ok,
        best ? `${best.count} pixels differ, within ${S.describe(best.changed)}` : 'the window never took 502x447');
    await driver.page.setViewportSize(driver.device.viewport);
    await V.until(driver, async () => {
        const rect = await driver.rect();
        return rect.width !== S.Width && S.startPixelsWrong(await driver.view()).length === 0;
    }, 10000, 200);
}

// After a load with the service worker in control, a reload without a network shows Santa.
async function checkOffline(driver, g) {
    const controlled = await driver.page.evaluate(() => Promise.race([
        (async () => {
            if (!('serviceWorker' in navigator))
                return 'no service workers in this browser';
            await navigator.serviceWorker.ready;
            if (!navigator.serviceWorker.controller)
                await new Promise((resolve) =>
                    navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
            return 'controlled';
        })(),
        new Promise((resolve) => setTimeout(() => resolve('no service worker took control in 30 s'), 30000)),
    ]));
    g.require('a service worker controls the page after the first load', controlled === 'controlled', controlled);
    await driver.context.setOffline(true);
    try {
        await driver.page.reload({ timeout: S.Timeouts.load });
        const seen = await V.until(driver, async () => {
            const rect = await driver.rect();
            return rect && rect.canvas && S.startPixelsWrong(await driver.view()).length === 0;
        }, S.Timeouts.load, 200);
        await driver.saveShot('offline');
        g.check('offline, a reload shows Santa again', seen.ok);
    } finally {
        await driver.context.setOffline(false);
    }
}

async function visit(browser, report, url, name) {
    const g = report.group(name);
    const device = Devices[name];
    const context = await browser.newContext({ ...device });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    const driver = new ChromiumDriver(name, context, page, cdp, device);
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    const began = performance.now();
    await g.run(async () => {
        await page.goto(url, { timeout: S.Timeouts.load });
        const loaded = await V.waitForSanta(driver, g);
        g.info(`Santa showed ${Math.round(loaded.latest - began)} ms after the navigation began`);
        await V.checkPlace(driver, g, device.viewport, { fullWidth: name === 'phone' });
        await driver.saveShot('start');
        if (name === 'desktop')
            await checkAtScale1(driver, g);
        // Without the mirror the visit goes on; its absence is reported as a failure.
        await checkAccessibleTree(driver, g).catch((error) => {
            if (!(error instanceof Abort))
                throw error;
        });
        const rest = await driver.view();

        await V.listen(driver);
        const length = await V.talk(driver, g);
        g.info(`the talk handed over after about ${Math.round(length.estimate)} ms`);
        const pressed = await V.draw(driver, g);
        const still = await page.evaluate(() => ({ x: window.scrollX, y: window.scrollY,
            scale: window.visualViewport ? window.visualViewport.scale : 1 }));
        g.check('the page does not scroll or zoom under the stroke', still.x === 0 && still.y === 0 && still.scale === 1,
            JSON.stringify(still));
        await V.phaseEnds(driver, g, pressed);
        await V.replay(driver, g);
        await V.wobble(driver, g, rest);
        await V.subtitledTalk(driver, g);
        // What a screen reader heard, as the desktop's Orca check expects it.
        // The phase starts twice: from the press held during the talk, and anew from the next.
        const expected = ['Mal mich!', 'Restzeit: 40', ...S.TimeLeft, 'Las mal Sehen!', S.Card, 'Beweg mich!',
            S.Teasing, 'Mal mich!', S.Greeting, 'Mal mich!'];
        const said = await V.heard(driver);
        g.check('the live region is told each step, the time left, the card and the teasing, once and in order',
            JSON.stringify(said) === JSON.stringify(expected), `told ${JSON.stringify(said)}`);
        if (name === 'desktop')
            await checkOffline(driver, g);
    });
    g.check('no script errors on the page', problems.length === 0, problems.join(' | '));
    g.info(`visit took ${((performance.now() - began) / 1000).toFixed(1)} s`);
    await context.close();
}

async function main(url, args) {
    const names = args.length ? args : Object.keys(Devices);
    const report = new Report('chromium');
    const browser = await launchChromium(chromium);
    try {
        // The devices share the browser, each in a context of its own, at the same time: the
        // visit is mostly waiting for Santa.
        await Promise.all(names.map((name) => visit(browser, report, url, name)));
    } finally {
        await browser.close();
    }
    return report.finish();
}

runScript('node chromium.js URL [device...]', main);
