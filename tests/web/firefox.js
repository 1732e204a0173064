// SPDX-License-Identifier: GPL-3.0-or-later
// The web version in Debian's Firefox ESR, over WebDriver BiDi (puppeteer-core), on a
// display (Xvfb: Firefox without one gave no WebGL): the window, the talk, a stroke.
//
// Usage: node firefox.js URL
'use strict';

const path = require('path');
const puppeteer = require('puppeteer-core');

const S = require('./lib/santa');
const V = require('./lib/visit');
const { Report } = require('./lib/report');
const { Firefox, screenshotFolder } = require('./lib/browsers');

const Viewport = { width: 1024, height: 768 };

class FirefoxDriver {
    constructor(page) {
        this.page = page;
        this.hover = (x, y) => this.page.mouse.move(...S.toPage(this.lastRect, x, y));
    }

    now() {
        return performance.now();
    }

    async rect() {
        this.lastRect = await this.page.evaluate(S.santaRect);
        return this.lastRect;
    }

    async view(area = { x: 0, y: 0, w: S.Width, h: S.Height }) {
        const rect = await this.rect();
        const clip = S.clipOf(rect, area);
        const buffer = Buffer.from(await this.page.screenshot({ clip }));
        return new S.View(buffer, rect, clip);
    }

    async press(x, y) {
        await this.page.mouse.click(...S.toPage(this.lastRect || await this.rect(), x, y));
    }

    async stroke(points) {
        const at = (p) => S.toPage(this.lastRect, ...p);
        await this.page.mouse.move(...at(points[0]));
        await this.page.mouse.down();
        for (const p of points.slice(1)) {
            await V.sleep(30);
            await this.page.mouse.move(...at(p));
        }
        await V.sleep(V.HoldMs);
        await this.page.mouse.up();
    }

    async saveShot(name) {
        await this.page.screenshot({ path: path.join(screenshotFolder(), `firefox-${name}.png`) });
    }

    async text(expression) {
        return this.page.evaluate(expression);
    }
}

async function main() {
    const url = process.argv[2] || process.env.SANTA_URL;
    if (!url) {
        console.error('usage: node firefox.js URL');
        return 2;
    }
    const report = new Report('firefox');
    const g = report.group('desktop');
    const browser = await puppeteer.launch({
        browser: 'firefox', executablePath: Firefox, protocol: 'webDriverBiDi', headless: false,
        defaultViewport: Viewport, timeout: 60000, protocolTimeout: 120000,
    });
    try {
        g.info(`${await browser.version()}`);
        const page = await browser.newPage();
        const problems = [];
        page.on('pageerror', (error) => problems.push(error.message));
        const driver = new FirefoxDriver(page);
        const began = performance.now();
        await g.run(async () => {
            await page.goto(url, { timeout: S.Timeouts.load });
            await V.shortVisit(driver, g, Viewport, began);
        });
        g.check('no script errors on the page', problems.length === 0, problems.join(' | '));
    } finally {
        await browser.close();
    }
    return report.finish();
}

main().then((status) => process.exit(status), (error) => {
    console.error(error);
    process.exit(1);
});
