// SPDX-License-Identifier: GPL-3.0-or-later
// The web version in WebKitGTK (Debian's MiniBrowser, driven by WebKitWebDriver over plain
// WebDriver HTTP), on a display: the window, the talk, a stroke.
//
// Usage: node webkit.js URL
'use strict';

const fs = require('fs');
const net = require('net');
const path = require('path');
const { spawn } = require('child_process');

const S = require('./lib/santa');
const V = require('./lib/visit');
const { Report, runScript } = require('./lib/report');
const { screenshotFolder } = require('./lib/browsers');

const Driver = process.env.SANTA_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MiniBrowser = process.env.SANTA_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const Element = 'element-6066-11e4-a52e-4f735466cecf';

function freePort() {
    return new Promise((resolve, reject) => {
        const server = net.createServer();
        server.on('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// The few WebDriver commands the tests use.
class WebDriver {
    constructor(port) {
        this.base = `http://127.0.0.1:${port}`;
    }

    async call(method, where, body) {
        const response = await fetch(this.base + where, {
            method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
        });
        const answer = await response.json();
        if (!response.ok || (answer.value && answer.value.error))
            throw new Error(`WebDriver ${method} ${where}: ${JSON.stringify(answer.value).slice(0, 300)}`);
        return answer.value;
    }

    async start() {
        const session = await this.call('POST', '/session', {
            capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: MiniBrowser, args: ['--automation'] } } },
        });
        this.session = `/session/${session.sessionId}`;
        return session.capabilities;
    }

    command(method, where, body) {
        return this.call(method, this.session + where, body);
    }

    execute(script) {
        return this.command('POST', '/execute/sync', { script, args: [] });
    }

    stop() {
        return this.command('DELETE', '');
    }
}

class WebKitDriver {
    constructor(webdriver) {
        this.wd = webdriver;
        this.hover = (x, y) => this.pointer([this.move([x, y])]);
    }

    now() {
        return performance.now();
    }

    async rect() {
        this.lastRect = await this.wd.execute(`return (${S.santaRect})();`);
        return this.lastRect;
    }

    // WebDriver takes screenshots of an element, not of an area: always the whole of #santa.
    async view() {
        const rect = await this.rect();
        if (!this.santa)
            this.santa = (await this.wd.command('POST', '/element', { using: 'css selector', value: '#santa' }))[Element];
        const shot = await this.wd.command('GET', `/element/${this.santa}/screenshot`);
        const clip = { x: rect.left, y: rect.top, width: rect.width, height: rect.height };
        return new S.View(Buffer.from(shot, 'base64'), rect, clip);
    }

    move(p) {
        const [x, y] = S.toPage(this.lastRect, ...p);
        return { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 };
    }

    pointer(actions) {
        return this.wd.command('POST', '/actions', {
            actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
        });
    }

    async press(x, y) {
        if (!this.lastRect)
            await this.rect();
        await this.pointer([this.move([x, y]), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
    }

    async stroke(points) {
        const actions = [this.move(points[0]), { type: 'pointerDown', button: 0 }];
        for (const p of points.slice(1))
            actions.push({ type: 'pause', duration: 30 }, this.move(p));
        actions.push({ type: 'pause', duration: V.HoldMs }, { type: 'pointerUp', button: 0 });
        await this.pointer(actions);
    }

    async saveShot(name) {
        const shot = await this.wd.command('GET', '/screenshot');
        fs.writeFileSync(path.join(screenshotFolder(), `webkit-${name}.png`), Buffer.from(shot, 'base64'));
    }

    async text(expression) {
        return this.wd.execute(`return (${expression});`);
    }
}

async function main(url) {
    const report = new Report('webkit');
    const g = report.group('desktop');
    const port = await freePort();
    const server = spawn(Driver, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'inherit'] });
    const wd = new WebDriver(port);
    try {
        const ready = await V.until({ now: () => performance.now() },
            () => wd.call('GET', '/status').then((s) => s.ready, () => false), 20000, 100);
        g.require('WebKitWebDriver answers', ready.ok);
        const capabilities = await wd.start();
        g.info(`${capabilities.browserName} ${capabilities.browserVersion}`);
        await wd.command('POST', '/window/rect', { width: 1024, height: 768 });
        const driver = new WebKitDriver(wd);
        const began = performance.now();
        await g.run(async () => {
            await wd.command('POST', '/url', { url });
            const viewport = await wd.execute('return { width: innerWidth, height: innerHeight };');
            await V.shortVisit(driver, g, viewport, began);
        });
    } catch (error) {
        g.check('the WebKit session runs', false, error.message);
    } finally {
        await wd.stop().catch(() => {});
        server.kill();
    }
    return report.finish();
}

runScript('node webkit.js URL', main);
