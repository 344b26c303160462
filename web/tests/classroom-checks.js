// The page around the program in a classroom, checked in headless Chromium:
// - at 1920 x 1080, 1366 x 768 (a mouse) and 768 x 1024, 844 x 390 (touch)
//   the terminal fills the free area, centred, its rows joined, and it
//   follows the window up and down;
// - with touch, a whole binomtab run and stichsim's Ctrl-C are played with
//   the key bar alone; a phone held upright is told once to turn it;
// - a selection and Ctrl+C copies and the program goes on; without one,
//   Ctrl+C ends it; "Bildschirm kopieren" copies the screen;
// - Ctrl+P prints the screen as text, named and dated (heiltest's results);
// - the accessibility tree holds the prompt and a labelled input, Tab leaves
//   the terminal, every button has a name; the help explains the entries.
//   node classroom-checks.js SITE_FOLDER
'use strict';
const path = require('path');
const { launch, ProgramPage, checks } = require('./site');

const { check, run } = checks();

async function main() {
  const site = path.resolve(process.argv[2]);
  const url = (name, query = '') => 'file://' + path.join(site, name + '.html') + query;
  const browser = await launch();
  const newPage = async (options) => {
    const context = await browser.newContext(options);
    const page = new ProgramPage(await context.newPage());
    return { context, page };
  };
  // The terminal's box, its row boxes and the area left free for it.
  const layout = (page) => page.page.evaluate(() => {
    const screen = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
    const rows = [...document.querySelectorAll('#terminal .xterm-rows > div')].map((r) => r.getBoundingClientRect());
    const keys = document.getElementById('keys');
    const main = getComputedStyle(document.querySelector('main'));
    let gap = 0;
    for (let i = 1; i < rows.length; i++) gap = Math.max(gap, Math.abs(rows[i].top - rows[i - 1].bottom));
    return {
      width: screen.width, height: screen.height, left: screen.left, right: screen.right, top: screen.top,
      rows: rows.length, gap, rowHeights: [...new Set(rows.map((r) => r.height.toFixed(3)))],
      freeWidth: document.documentElement.clientWidth - parseFloat(main.paddingLeft) - parseFloat(main.paddingRight),
      freeHeight: window.innerHeight - screen.top - (keys.offsetHeight ? keys.offsetHeight + 8 : 0),
      viewportWidth: document.documentElement.clientWidth,
      keyBar: keys.offsetHeight > 0, fontSize: window.statsPage.term.options.fontSize,
      // A scaled terminal shows stripes between its rows: its size must come
      // from the font alone.
      scaled: [...document.querySelectorAll('#terminal, #terminal *')].some((e) => getComputedStyle(e).transform !== 'none'),
    };
  });
  try {
    // The four sizes: the share of the free width or height the terminal
    // takes, and no gap between its rows.
    const sizes = [
      { width: 1920, height: 1080, touch: false }, { width: 1366, height: 768, touch: false },
      { width: 768, height: 1024, touch: true }, { width: 844, height: 390, touch: true },
    ];
    for (const size of sizes) {
      const { context, page } = await newPage({ viewport: { width: size.width, height: size.height }, hasTouch: size.touch, isMobile: size.touch });
      await page.open(url('stichsim'));
      await page.type('{Enter}{Enter}{Enter}20{Enter}0.5{Enter}100{Enter}B{Enter}');
      await page.until(async () => (await page.screenText()).includes('Eine weitere Simulation'));
      const box = await layout(page);
      const name = `${size.width} x ${size.height}`;
      const landscapeTouch = size.touch && size.width > size.height;
      const share = Math.max(box.width / box.freeWidth, landscapeTouch ? 0 : box.height / box.freeHeight);
      console.log(`${name}${size.touch ? ' touch' : ''}: font ${box.fontSize} px, terminal ${box.width.toFixed(0)} x ${box.height.toFixed(0)}, ` +
        `${(100 * box.width / size.width).toFixed(1)} % of the width, ${(100 * box.height / size.height).toFixed(1)} % of the height`);
      check(share >= 0.9, `${name}: the terminal takes ${(share * 100).toFixed(1)} % of the free area: ${JSON.stringify(box)}`);
      if (landscapeTouch) check(box.width >= box.viewportWidth - 1, `${name}: held sideways the terminal is not full width: ${JSON.stringify(box)}`);
      else check(box.height <= box.freeHeight + 1, `${name}: the terminal is taller than the free area: ${JSON.stringify(box)}`);
      check(box.right <= box.viewportWidth + 0.5 && box.left >= -0.5, `${name}: the terminal is cut: ${JSON.stringify(box)}`);
      check(Math.abs(box.left - (box.viewportWidth - box.right)) <= 1, `${name}: the terminal is not centred: ${JSON.stringify(box)}`);
      check(box.rows === 25 && box.gap < 0.01 && box.rowHeights.length === 1 && !box.scaled, `${name}: rows not joined: ${JSON.stringify(box)}`);
      check(box.keyBar === size.touch, `${name}: key bar ${box.keyBar ? 'shown' : 'missing'}`);
      // No stripes: down the last column, at every border between two rows
      // that are blank there, the pixels are stichsim's blue.
      const blank = await page.page.evaluate(() => {
        const buffer = window.statsPage.term.buffer.active;
        return [...Array(25).keys()].map((y) => buffer.getLine(y).getCell(79).getChars() === '' || buffer.getLine(y).getCell(79).getChars() === ' ');
      });
      const cellHeight = box.height / 25;
      const x = Math.floor(box.left + 79.5 * box.width / 80);
      const shot = await page.page.screenshot({ clip: { x, y: Math.floor(box.top), width: 1, height: Math.floor(box.height) } });
      const stripes = await page.page.evaluate(async ({ png, blank, cellHeight, top }) => {
        const bitmap = await createImageBitmap(new Blob([new Uint8Array(png)], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        const pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
        const off = [];
        let borders = 0;
        for (let row = 1; row < 24; row++) {
          if (!blank[row - 1] || !blank[row]) continue;
          borders++;
          const border = Math.round(row * cellHeight + top);
          for (let y = border - 2; y <= border + 2; y++) {
            const [r, g, b] = pixels.subarray(4 * y, 4 * y + 3);
            if (r > 8 || g > 8 || Math.abs(b - 0xaa) > 8) off.push(`${row}/${y}: ${r},${g},${b}`);
          }
        }
        return { height: borders, off };
      }, { png: [...shot], blank, cellHeight, top: box.top - Math.floor(box.top) });
      check(stripes.height >= 15 && stripes.off.length === 0, `${name}: the blue has stripes: ${JSON.stringify(stripes).slice(0, 300)}`);
      await context.close();
    }

    // Up and down with the window.
    {
      const { context, page } = await newPage({ viewport: { width: 1366, height: 768 } });
      await page.open(url('heiltest'));
      const before = await layout(page);
      await page.page.setViewportSize({ width: 1920, height: 1080 });
      await page.until(async () => (await layout(page)).width > before.width * 1.2, 3000);
      const larger = await layout(page);
      await page.page.setViewportSize({ width: 800, height: 500 });
      await page.until(async () => (await layout(page)).width < before.width * 0.8, 3000);
      const smaller = await layout(page);
      check(larger.width / larger.freeWidth >= 0.9 || larger.height / larger.freeHeight >= 0.9,
        `the terminal did not grow with the window: ${JSON.stringify([before, larger])}`);
      check(smaller.height <= smaller.freeHeight + 1 && smaller.right <= smaller.viewportWidth &&
        (smaller.width / smaller.freeWidth >= 0.9 || smaller.height / smaller.freeHeight >= 0.9),
      `the terminal did not shrink with the window: ${JSON.stringify(smaller)}`);
      // "Vollbild": the terminal alone, filling the screen.
      await page.page.setViewportSize({ width: 1280, height: 720 });
      await page.page.click('#fullscreen');
      check(await page.until(() => page.page.evaluate(() => document.fullscreenElement === document.getElementById('frame')), 3000),
        '"Vollbild" did not show the terminal alone');
      await page.until(async () => (await layout(page)).height >= 0.9 * 720, 3000);
      const whole = await layout(page);
      check(whole.height >= 0.9 * 720 || whole.width >= 0.9 * 1280, `in "Vollbild" the terminal is ${whole.width} x ${whole.height}`);
      await context.close();
    }

    // The key bar alone: binomtab n = 20, p = 0.5 on the screen, both
    // pages, the repeat answer N; stichsim ended by the bar's Strg+C.
    for (const viewport of [{ width: 390, height: 844 }, { width: 768, height: 1024 }]) {
      const name = `${viewport.width} x ${viewport.height}`;
      const { context, page } = await newPage({ viewport, hasTouch: true, isMobile: true });
      await page.open(url('binomtab'));
      const tap = async (...labels) => {
        for (const label of labels) await page.page.locator('#keys button', { hasText: new RegExp('^' + label.replace('.', '\\.') + '$') }).first().tap();
      };
      await page.page.keyboard.press('Tab');
      check(await page.page.evaluate(() => document.activeElement.textContent === 'Eingabe'),
        `${name}: Tab from the terminal does not reach the key bar`);
      await tap('2', '0', 'Eingabe', '0', '.', '5', 'Eingabe', 'B', 'Eingabe');
      check(await page.until(async () => (await page.screenText()).includes('Bitte Taste')), `${name}: no first page:\n${await page.screenText()}`);
      check((await page.screenText()).includes('17      0.0011      0.9998'), `${name}: the first page is not the table of n = 20`);
      await tap('Leertaste');
      check(await page.until(async () => (await page.screenText()).includes('Eine weitere Binomialverteilung')), `${name}: no second page`);
      check((await page.screenText()).includes('20      0.0000      1.0000'), `${name}: the second page does not close the table`);
      await tap('N');
      check(await page.until(async () => (await page.state()).ended), `${name}: N did not end binomtab`);
      check((await page.state()).exitCode === 0, `${name}: exit code ${(await page.state()).exitCode}`);
      const hint = await page.page.isVisible('#turn-hint');
      check(hint === (viewport.width < viewport.height && viewport.width < 600), `${name}: turn hint ${hint ? 'shown' : 'not shown'}`);

      const second = new ProgramPage(await context.newPage());
      await second.open(url('stichsim'));
      check(!(await second.page.isVisible('#turn-hint')), `${name}: the turn hint is shown a second time`);
      await second.until(async () => (await second.screenText()).includes('Ho:'));
      await second.page.locator('#keys button', { hasText: 'Strg+C' }).tap();
      check(await second.until(async () => (await second.state()).ended), `${name}: Strg+C from the bar did not end stichsim`);
      check((await second.state()).exitCode === 255 && (await second.row(5)) === '       Ho: ^C',
        `${name}: Strg+C from the bar: exit code ${(await second.state()).exitCode}, row 5 "${await second.row(5)}"`);
      await context.close();
    }

    // "Neu starten" while the program runs asks first.
    {
      const { context, page } = await newPage({ viewport: { width: 1366, height: 768 } });
      await page.open(url('binomtab'));
      await page.type('20{Enter}');
      await page.page.evaluate(() => { window.sameLoad = true; });
      let asked = 0;
      page.page.once('dialog', (dialog) => { asked++; dialog.dismiss(); });
      await page.page.click('#restart-running');
      await page.page.waitForTimeout(300);
      check(asked === 1 && (await page.page.evaluate(() => window.sameLoad)), 'a dismissed question restarted the program');
      page.page.once('dialog', (dialog) => { asked++; dialog.accept(); });
      await Promise.all([page.page.waitForEvent('load'), page.page.click('#restart-running')]);
      await page.page.waitForFunction(() => window.statsPage && window.statsPage.ready);
      check(asked === 2 && !(await page.screenText()).includes('20'), 'an accepted question did not restart the program');
      await context.close();
    }

    // Copying: a selection with Ctrl+C and Ctrl+Shift+C, then Ctrl+C
    // without one; the whole screen by its button.
    {
      const { context, page } = await newPage({ viewport: { width: 1366, height: 768 } });
      await context.grantPermissions(['clipboard-read', 'clipboard-write']);
      await page.open(url('binomtab'));
      await page.type('20{Enter}0.5{Enter}B{Enter}');
      await page.until(async () => (await page.screenText()).includes('Bitte Taste'));
      const clipboard = () => page.page.evaluate(() => navigator.clipboard.readText());
      const select = async (row, fromColumn, toColumn) => {
        const box = await layout(page);
        const cellWidth = box.width / 80, cellHeight = box.height / 25;
        const y = box.top + (row - 0.5) * cellHeight;
        await page.page.mouse.move(box.left + (fromColumn - 0.5) * cellWidth, y);
        await page.page.mouse.down();
        await page.page.mouse.move(box.left + (toColumn - 0.5) * cellWidth, y, { steps: 5 });
        await page.page.mouse.up();
      };
      const copied = async (text) => (await page.until(async () => (await clipboard()) === text, 3000)) || (await clipboard());
      await select(1, 20, 69);
      await page.type('{C-c}');
      const header = 'Binomialverteilung für n =    20 und p = 0.5000';
      check((await copied(header)) === true, `Ctrl+C copied "${await clipboard()}"`);
      check(!(await page.state()).ended, 'Ctrl+C with a selection ended the program');
      const box = await layout(page);
      await page.page.mouse.dblclick(box.left + 31.5 * box.width / 80, box.top + 2.5 * box.height / 25);
      await page.page.keyboard.press('Control+Shift+C');
      check((await copied('k')) === true, `Ctrl+Shift+C copied "${await clipboard()}"`);
      await page.page.click('#copy-screen');
      const screen = (await page.screenText()).replace(/\n+$/, '\n');
      check((await copied(screen)) === true, `"Bildschirm kopieren" copied:\n${await clipboard()}`);
      await page.page.click('#terminal');
      await page.type('{Space}');
      check(await page.until(async () => (await page.screenText()).includes('Eine weitere Binomialverteilung')), 'the program did not go on after copying');
      await page.page.evaluate(() => window.statsPage.term.clearSelection());
      await page.type('{C-c}');
      check(await page.until(async () => (await page.state()).ended), 'Ctrl+C without a selection did not end the program');
      check((await page.state()).exitCode === 255 && (await page.screenText()).includes('^C'), 'Ctrl+C without a selection: no ^C');
      await context.close();
    }

    // Printing heiltest's worked example: Ctrl+P prints the screen's text
    // with the program's name and the date.
    {
      const { context, page } = await newPage({ viewport: { width: 1366, height: 768 } });
      await page.open(url('heiltest'));
      await page.type('0.05{Enter}10{Enter}12{Enter}8{Enter}');
      await page.until(async () => (await page.screenText()).includes('sonst bitte n'));
      await page.type('y{Enter}');
      await page.until(async () => (await page.state()).ended);
      await page.page.focus('#terminal textarea');
      await page.page.keyboard.press('Control+p');
      check((await page.state()).printDialogs === 1, `Ctrl+P opened ${(await page.state()).printDialogs} print dialogs`);
      await page.page.emulateMedia({ media: 'print' });
      const printed = await page.page.evaluate(() => document.body.innerText);
      for (const line of ['P(X <=  0) =  0.15%', 'P(X <=  1) =  2.63%', 'P(X <=  2) = 15.63%', 'Zahl der insgesamt Geheilten eingeben (W): 8'])
        check(printed.includes(line), `the printed sheet lacks "${line}":\n${printed}`);
      const year = String(new Date().getFullYear());
      check(/heiltest/.test(printed.split('\n')[0]) && printed.split('\n')[0].includes(year), `the sheet does not name the program and the date: "${printed.split('\n')[0]}"`);
      check(!printed.includes('Bildschirm drucken') && !printed.includes('Hilfe zu'), 'the sheet holds the page\'s buttons or help');
      const pdf = await page.page.pdf({ format: 'A4' });
      check(pdf.length > 1000 && pdf.subarray(0, 5).toString() === '%PDF-', 'no PDF of the sheet');
      await page.page.emulateMedia({ media: 'screen' });
      await page.page.click('#print-screen');
      check((await page.state()).printDialogs === 2, '"Bildschirm drucken" did not open the print dialog');
      await context.close();
    }

    // Screen readers: the prompt in the accessibility tree, a labelled
    // input; Tab to the page's buttons and back; every button named.
    {
      const { context, page } = await newPage({ viewport: { width: 1366, height: 768 } });
      await page.open(url('heiltest'));
      await page.until(async () => (await page.screenText()).includes('eingeben:'));
      // xterm.js brings the screen reader's rows up to date once a second.
      const snapshot = () => page.page.locator('body').ariaSnapshot();
      await page.until(async () => (await snapshot()).includes('eingeben:'), 3000);
      const tree = await snapshot();
      check(tree.includes('Sicherheits- bzw. Irrtumswahrscheinlichkeit eingeben:'), 'the accessibility tree lacks the prompt:\n' + tree);
      check(/textbox "Eingabe für heiltest/.test(tree), 'the accessibility tree lacks the labelled input:\n' + tree);
      await page.type('0.05');
      const focused = () => page.page.evaluate(() => {
        const e = document.activeElement;
        return e === window.statsPage.term.textarea ? 'terminal' : (e && (e.id || e.tagName));
      });
      // Round the page with Tab from the terminal and back to it: every
      // button and link that can be seen is reached.
      const reached = new Set();
      for (let i = 0; i < 40; i++) {
        await page.page.keyboard.press('Tab');
        const now = await focused();
        if (now === 'terminal') break;
        reached.add(now);
      }
      check((await focused()) === 'terminal', 'Tab does not come round to the terminal: ' + [...reached].join(' '));
      const visible = await page.page.evaluate(() => [...document.querySelectorAll('a[href], button')]
        .filter((e) => e.getClientRects().length > 0).map((e) => e.id || e.tagName));
      check(visible.length >= 8 && visible.every((id) => reached.has(id)), `Tab reaches ${[...reached].join(' ')} of ${visible.join(' ')}`);
      await page.page.keyboard.press('Shift+Tab');
      check((await focused()) === 'restart-running', `Shift+Tab from the terminal went to ${await focused()}`);
      await page.page.focus('#terminal textarea');
      await page.type('{Enter}');
      check(await page.until(async () => (await page.screenText()).includes('(N1):')), 'the terminal did not take keys after Tab');
      check((await page.row(1)) === 'Sicherheits- bzw. Irrtumswahrscheinlichkeit eingeben: 0.05', 'Tab reached the program: ' + (await page.row(1)));
      const unnamed = await page.page.evaluate(() => [...document.querySelectorAll('button')].filter((b) => !(b.getAttribute('aria-label') || b.textContent).trim()).length);
      check(unnamed === 0, `${unnamed} buttons without a name`);
      for (const name of ['Hilfe', 'Vollbild', 'Bildschirm kopieren', 'Bildschirm drucken', 'Neu starten'])
        check(tree.includes(`button "${name}"`), `no button "${name}" in the accessibility tree`);
      // The help: opened by its button, on every page and the index.
      await page.page.click('#help-button');
      const help = await page.page.locator('#help').innerText();
      check(await page.page.isVisible('#help'), '"Hilfe" did not open the help');
      for (const text of ['Dezimalpunkt', 'y (für yes)', 'N2 >= W', 'auf diesem Gerät berechnet', 'Strg+P'])
        check(help.includes(text), `the help lacks "${text}"`);
      for (const [name, text] of [['binomtab', '1 bis 65534'], ['stichsim', 'freie Beschriftungen']]) {
        const other = new ProgramPage(await context.newPage());
        await other.open(url(name));
        check((await other.page.locator('#help').textContent()).includes(text), `the help of ${name} lacks "${text}"`);
        await other.page.close();
      }
      await page.goto(url('index'));
      await page.page.click('#help-button');
      const index = await page.page.locator('body').innerText();
      check(!index.includes('die Eingabe wird mit der Eingabetaste abgeschlossen'), 'the index still says every entry ends with Enter');
      for (const text of ['Dezimalpunkt', 'Beamer', 'USB-Stick'])
        check(index.includes(text), `the index lacks "${text}"`);
      check(page.errors.length === 0, 'page errors: ' + page.errors.join('; '));
      await context.close();
    }
  } finally {
    await browser.close();
  }
}

run(main);
