// SPDX-License-Identifier: GPL-3.0-or-later
// The page around the program: it fits Santa's window to the screen, shows the loading
// screen while the program arrives, says so when the browser cannot run it or loading
// fails, and has the site kept for offline use.
// Its names stay inside: the program's script shares the page's global scope.
(() => {
    'use strict';

    // The size of bartkringel.wasm in bytes, written in when the site is put together. The
    // progress counts against it: a compressing server's Content-Length is the compressed size.
    const WasmBytes = @WASM_BYTES@;

    // Santa's window, in its own pixels.
    const SantaWidth = 502;
    const SantaHeight = 447;

    const root = document.documentElement;
    const santa = document.getElementById('santa');
    const controls = document.getElementById('santa-controls');
    // The program's instance, once it runs.
    let program = null;

    // --- Size and place --------------------------------------------------------------------------

    // Reads the safe-area insets (the notch, the home bar) through an element that has them as
    // padding: JavaScript cannot read env() directly. They are 0 where there is no notch.
    const insetProbe = document.createElement('div');
    insetProbe.setAttribute('aria-hidden', 'true');
    insetProbe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;'
        + 'pointer-events:none;padding:env(safe-area-inset-top) env(safe-area-inset-right) '
        + 'env(safe-area-inset-bottom) env(safe-area-inset-left);';
    document.body.appendChild(insetProbe);

    function safeAreaInsets() {
        const style = getComputedStyle(insetProbe);
        const px = (value) => Math.ceil(parseFloat(value) || 0);
        return { top: px(style.paddingTop), right: px(style.paddingRight),
                 bottom: px(style.paddingBottom), left: px(style.paddingLeft) };
    }

    let placed = '';

    // The screen's own density, also once the page has told the program of another.
    const densityOfScreen = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio');
    const screenDensity = () => (densityOfScreen && densityOfScreen.get
        ? densityOfScreen.get.call(window) : 1) || 1;

    // Sizes #santa to the largest rectangle of Santa's shape that fits the viewport, in whole CSS
    // pixels (the program picks its scale from that size), centred at whole pixels, and lays
    // the mirror for screen readers exactly over it. Returns whether anything changed.
    function layout() {
        const insets = safeAreaInsets();
        const vw = Math.max(1, Math.floor(window.innerWidth - insets.left - insets.right));
        const vh = Math.max(1, Math.floor(window.innerHeight - insets.top - insets.bottom));
        // The widest canvas of Santa's shape that fits, its height the nearest whole pixel to
        // that shape's: the program's scale factor rounds such a canvas back to exactly 502 x
        // 447 (tests/ui/tst_webfit.cpp). In whole numbers: a floating-point quotient loses a
        // pixel at many sizes (800/447*447 < 800).
        const heightFor = (width) => Math.floor((2 * width * SantaHeight + SantaWidth) / (2 * SantaWidth));
        let w = vw * SantaHeight <= vh * SantaWidth ? vw : Math.floor(vh * SantaWidth / SantaHeight);
        while (w > 1 && heightFor(w) > vh)
            --w;
        let h = heightFor(w);
        w = Math.max(1, w);
        h = Math.max(1, h);
        const left = insets.left + Math.floor((vw - w) / 2);
        const top = insets.top + Math.floor((vh - h) / 2);
        // Qt cannot draw a window on fewer device pixels than it has logical ones (its painter's
        // pixel ratio is at least 1): where the canvas is that small, the program is told of a
        // denser screen, draws Santa whole at that density, and the browser scales him down.
        const density = Math.max(screenDensity(), Math.ceil(SantaWidth / w));
        if (density !== window.devicePixelRatio)
            Object.defineProperty(window, 'devicePixelRatio', { configurable: true, get: () => density });
        const key = `${left},${top},${w},${h},${density}`;
        if (key === placed)
            return false;
        placed = key;
        for (const element of [santa, controls]) {
            element.style.left = left + 'px';
            element.style.top = top + 'px';
            element.style.width = w + 'px';
            element.style.height = h + 'px';
        }
        return true;
    }

    layout();
    // Registered before the program starts, so these run before its own resize handlers and it
    // finds the new size in place.
    window.addEventListener('resize', layout);
    if (window.visualViewport)
        window.visualViewport.addEventListener('resize', layout);
    // Some mobile browsers report the rotated size only a frame after orientationchange, and
    // then send no resize of their own: the program is told here.
    window.addEventListener('orientationchange', () => {
        const relayout = () => {
            if (layout() && program && typeof program.qtResizeAllScreens === 'function')
                program.qtResizeAllScreens(null);
        };
        relayout();
        requestAnimationFrame(relayout);
        setTimeout(relayout, 300);
    });

    // --- No scrolling, zooming or menus while tracing --------------------------------------------

    document.addEventListener('contextmenu', (event) => event.preventDefault());
    // Safari's pinch.
    document.addEventListener('gesturestart', (event) => event.preventDefault());
    // A touchpad's pinch arrives as a wheel with Ctrl held, and would zoom the page.
    document.addEventListener('wheel', (event) => {
        if (event.ctrlKey)
            event.preventDefault();
    }, { passive: false });

    // --- The loading screen and the messages -----------------------------------------------------

    const loadingBar = document.getElementById('loading-bar');
    const loadingFill = document.getElementById('loading-fill');
    const loadingText = document.getElementById('loading-text');

    // Megabytes with one decimal and a German comma, rounded down so that the count reaches
    // the total only when everything has arrived.
    function megabytes(bytes) {
        return (Math.floor(bytes / 100000) / 10).toFixed(1).replace('.', ',');
    }

    const sizeKnown = Number.isFinite(WasmBytes) && WasmBytes > 0;

    function showProgress(received) {
        if (sizeKnown) {
            const percent = Math.min(100, Math.floor(received * 100 / WasmBytes));
            loadingBar.classList.remove('unknown');
            loadingFill.style.width = percent + '%';
            loadingBar.setAttribute('aria-valuenow', String(percent));
            const loaded = megabytes(Math.min(received, WasmBytes));
            loadingText.textContent = `${loaded} von ${megabytes(WasmBytes)} MB geladen`;
        } else {
            loadingBar.classList.add('unknown');
            loadingBar.removeAttribute('aria-valuenow');
            loadingText.textContent = `${megabytes(received)} MB geladen`;
        }
    }

    function showPreparing() {
        loadingBar.classList.remove('unknown');
        loadingFill.style.width = '100%';
        loadingBar.setAttribute('aria-valuenow', '100');
        loadingText.textContent = 'Der Weihnachtsmann macht sich fertig …';
    }

    // Replaces the loading screen by a message; with a reload button where trying again can help.
    function showMessage(state, title, text, detail, reload) {
        root.dataset.state = state;
        document.getElementById('loading').hidden = true;
        document.getElementById('message-title').textContent = title;
        document.getElementById('message-text').textContent = text;
        document.getElementById('message-detail').textContent = detail || '';
        const button = document.getElementById('reload');
        button.hidden = !reload;
        document.getElementById('message').hidden = false;
        if (reload)
            button.focus();
    }

    document.getElementById('reload').addEventListener('click', () => location.reload());

    let failed = false;

    // Loading failed, or the program ended: a message and a way to try again, never a blank page.
    function fail(detail) {
        if (failed)
            return;
        failed = true;
        console.warn('Bartkringel: ' + detail);
        if (program) {
            showMessage('failed', 'Oje!', 'Der Weihnachtsmann ist leider stehen geblieben.',
                `Fehler: ${detail}`, true);
        } else if (navigator.onLine === false) {
            showMessage('failed', 'Oje!', 'Der Weihnachtsmann konnte nicht geladen werden: '
                + 'Es gibt gerade keine Verbindung zum Internet.',
                'Bitte die Verbindung prüfen und dann neu laden.', true);
        } else {
            showMessage('failed', 'Oje!', 'Der Weihnachtsmann konnte nicht geladen werden.',
                `Fehler: ${detail}`, true);
        }
    }

    // --- Can this browser run it? ----------------------------------------------------------------

    function hasWebGL() {
        try {
            const canvas = document.createElement('canvas');
            const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
            if (!gl)
                return false;
            // Browsers allow only a few contexts at a time: this one is given back at once.
            const lose = gl.getExtension('WEBGL_lose_context');
            if (lose)
                lose.loseContext();
            return true;
        } catch (error) {
            return false;
        }
    }

    function missingFeatures() {
        const missing = [];
        if (typeof WebAssembly !== 'object')
            missing.push('WebAssembly');
        if (!hasWebGL())
            missing.push('WebGL');
        return missing;
    }

    // --- Loading and starting the program --------------------------------------------------------

    function locate(path) {
        return new URL(path, document.baseURI).href;
    }

    // Fetches bartkringel.wasm itself, counting its bytes as they arrive.
    async function fetchWasm(url) {
        let response;
        try {
            response = await fetch(url, { credentials: 'same-origin' });
        } catch (error) {
            throw new Error(`bartkringel.wasm kam nicht an (${error.message})`);
        }
        if (!response.ok)
            throw new Error(`bartkringel.wasm: HTTP ${response.status}`);
        if (!response.body || typeof response.body.getReader !== 'function') {
            const bytes = new Uint8Array(await response.arrayBuffer());
            showProgress(bytes.length);
            return bytes;
        }
        const reader = response.body.getReader();
        // One buffer of the expected size: a phone need not hold the file twice.
        let buffer = new Uint8Array(sizeKnown ? WasmBytes : 1 << 24);
        let received = 0;
        showProgress(0);
        for (;;) {
            const { done, value } = await reader.read();
            if (done)
                break;
            if (received + value.length > buffer.length) {
                const grown = new Uint8Array(Math.max(buffer.length * 2, received + value.length));
                grown.set(buffer.subarray(0, received));
                buffer = grown;
            }
            buffer.set(value, received);
            received += value.length;
            showProgress(received);
        }
        return received === buffer.length ? buffer : buffer.slice(0, received);
    }

    function instantiateWasm(imports, successCallback) {
        fetchWasm(locate('bartkringel.wasm'))
            .then((bytes) => {
                showPreparing();
                return WebAssembly.instantiate(bytes, imports);
            })
            .then((result) => successCallback(result.instance, result.module))
            .catch((error) => fail(error.message || String(error)));
        // Emscripten takes the exports from successCallback; it wants an object back now.
        return {};
    }

    function started(instance) {
        if (failed)
            return;
        program = instance;
        root.dataset.state = 'running';
        window.bartkringelStarted = performance.now();
        registerServiceWorker();
    }

    function start() {
        const script = document.createElement('script');
        script.src = locate('bartkringel.js');
        script.onerror = () => fail('bartkringel.js kam nicht an');
        script.onload = () => {
            if (typeof window.createQtAppInstance !== 'function') {
                fail('bartkringel.js enthält das Programm nicht');
                return;
            }
            window.createQtAppInstance({
                qtContainerElements: [santa],
                locateFile: (path) => locate(path),
                instantiateWasm,
                print: (text) => console.log(text),
                printErr: (text) => console.warn(text),
                onAbort: (what) => fail(`Abbruch (${what})`),
            }).then(started, (error) => fail((error && error.message) || String(error)));
        };
        document.head.appendChild(script);
    }

    // --- Offline ---------------------------------------------------------------------------------

    // Once the program runs: the site has just been fetched, and where the browser keeps it in
    // its HTTP cache, the service worker's copy costs revalidations, not a second download of
    // the program. Without it the page still works, online.
    function registerServiceWorker() {
        if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol))
            return;
        if (document.readyState !== 'complete') {
            window.addEventListener('load', registerServiceWorker, { once: true });
            return;
        }
        // A page that came from the offline copy asks for a newer version: registering again
        // answers from the existing registration without looking, and the browser's own check
        // comes when it chooses. A new version installs alongside and serves the next visit.
        const fromCopy = Boolean(navigator.serviceWorker.controller);
        try {
            navigator.serviceWorker.register('service-worker.js').then((registration) => {
                // Offline, the check fails, and the copy serves on.
                if (fromCopy)
                    registration.update().catch(() => {});
            }, (error) => console.warn('Bartkringel: no offline copy: ' + error.message));
        } catch (error) {
            console.warn('Bartkringel: no offline copy: ' + error.message);
        }
    }

    // --- Go --------------------------------------------------------------------------------------

    const missing = missingFeatures();
    if (missing.length > 0) {
        const what = missing.length === 1 ? `ihm fehlt ${missing[0]}`
                                          : `ihm fehlen ${missing.join(' und ')}`;
        showMessage('unsupported', 'Schade!',
            `Dieser Browser kann den Weihnachtsmann leider nicht zeigen: ${what}. `
            + 'Bitte einen aktuellen Browser verwenden (Chrome, Firefox, Safari oder Edge).', '', false);
    } else {
        start();
    }
})();
