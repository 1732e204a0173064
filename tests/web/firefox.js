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
const { Report, runScript } = require('./lib/report');
const { Firefox, screenshotFolder } = require('./lib/browsers');

const Viewport = { width: 1024, height: 768 };

class FirefoxDriver extends V.PageDriver {
    constructor(page) {
        super(page);
        this.hover = (x, y) => this.page.mouse.move(...S.toPage(this.lastRect, x, y));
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

    async saveShot(name) {
        await this.page.screenshot({ path: path.join(screenshotFolder(), `firefox-${name}.png`) });
    }
}

async function main(url) {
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

runScript('node firefox.js URL', main);
