// The page of one program: an 80 x 25 xterm.js terminal in the PC colours,
// sized to fill the window, the bytes the program's screen renderer sends
// written to it, the keys it and the touch key bar send queued for the
// program's key decoder, each print job in the print view, and the page's
// tools: help, "Vollbild", copying and printing the screen, "Neu starten".
(function () {
  'use strict';
  const program = document.documentElement.dataset.program;

  // The PC text palette in the order of the terminal's colour numbers, as
  // the renderer maps the PC colours to them (blue is 4, brown 3, ...).
  const theme = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, theme, convertEol: false, cursorBlink: true,
    fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, "Liberation Mono", Menlo, monospace',
    // A first guess below the fitted size, so that the terminal never makes
    // the page wider than a phone's screen before fit() has run.
    fontSize: Math.max(4, Math.min(16, Math.floor(window.innerWidth / 55))), drawBoldTextInBrightColors: false,
    // The rows as text for screen readers, and new output read aloud.
    screenReaderMode: true,
  });
  const element = document.getElementById('terminal');
  const frame = document.getElementById('frame');
  const keyBar = document.getElementById('keys');

  const coarse = window.matchMedia('(pointer: coarse)');
  // The area the terminal may take: the window below the header, less the
  // key bar; the whole screen in "Vollbild". A touch device held sideways
  // gives the terminal the full width and lets the page scroll.
  function freeArea() {
    if (document.fullscreenElement === frame) return { width: window.innerWidth, height: window.innerHeight };
    const main = document.querySelector('main');
    const style = getComputedStyle(main);
    const width = document.documentElement.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (coarse.matches && window.innerWidth > window.innerHeight) return { width, height: Infinity };
    const top = frame.getBoundingClientRect().top + window.scrollY;
    const bar = keyBar.offsetHeight ? keyBar.offsetHeight + 8 : 0;
    return { width, height: Math.max(window.innerHeight - top - bar - 6, 60) };
  }

  // The 80 x 25 cells take the largest font size that fits the free area:
  // the cells grow and shrink with the window, and the rows stay joined
  // (a CSS scale would leave gaps between them).
  function screenBox() {
    return element.querySelector('.xterm-screen').getBoundingClientRect();
  }
  // The font size for the area, from `size` on: `boxAt(size)` gives the
  // screen's box at a size (null: the terminal is not shown).
  function fittedSize(area, size, boxAt) {
    const fits = (box) => box.width <= area.width + 0.01 && box.height <= area.height + 0.01;
    for (let i = 0; i < 8; i++) {
      const box = boxAt(size);
      if (!box) return size;
      const ratio = Math.min(area.width / box.width, area.height / box.height);
      if (fits(box) && ratio < 1.01) break;
      const next = Math.max(4, Math.floor(size * ratio * 100) / 100);
      if (next === size) break;
      size = next;
    }
    // Cell sizes are whole device pixels: step down until it fits.
    while (size > 4) {
      const box = boxAt(size);
      if (!box || fits(box)) break;
      size = Math.round((size - 0.25) * 100) / 100;
    }
    return size;
  }
  // The screen's box at a font size as xterm.js's renderer makes it, from
  // the font alone: a cell is the width of the font's "W" and its ascent
  // plus descent rounded up to device pixels, the screen 80 x 25 cells
  // rounded to CSS pixels. So fit() tries sizes without the terminal
  // measuring its font, restyling and redrawing at each; null where the
  // browser gives no such metrics.
  let fontMetrics = null;
  try {
    fontMetrics = new OffscreenCanvas(1, 1).getContext('2d');
  } catch (e) {
    fontMetrics = null;
  }
  const modelBoxes = new Map();
  function modelBoxAt(size) {
    const dpr = window.devicePixelRatio;
    const key = size + ' ' + dpr;
    if (!modelBoxes.has(key)) {
      let box = null;
      if (fontMetrics) {
        fontMetrics.font = `${size}px ${term.options.fontFamily}`;
        const m = fontMetrics.measureText('W');
        const height = m.fontBoundingBoxAscent + m.fontBoundingBoxDescent;
        if (m.width > 0 && height > 0) {
          const cellHeight = Math.floor(Math.ceil(height * dpr) * term.options.lineHeight);
          box = { width: Math.round((m.width * dpr * 80) / dpr), height: Math.round((cellHeight * 25) / dpr) };
        }
      }
      modelBoxes.set(key, box);
    }
    return modelBoxes.get(key);
  }
  const sameBox = (a, b) => a !== null && a.width === b.width && a.height === b.height;
  function fit() {
    const area = freeArea();
    const shown = screenBox();
    if (!shown.width || !shown.height) return;
    // The size worked out, where the font gives the box the terminal has.
    const size = term.options.fontSize;
    if (sameBox(modelBoxAt(size), shown)) {
      const fitted = fittedSize(area, size, modelBoxAt);
      term.options.fontSize = fitted;
      if (sameBox(modelBoxAt(fitted), screenBox())) return;
    }
    // Else each size tried on the terminal itself.
    fittedSize(area, term.options.fontSize, (next) => {
      term.options.fontSize = next;
      const box = screenBox();
      return box.width && box.height ? box : null;
    });
  }
  let fitPending = false;
  function fitSoon() {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => {
      fitPending = false;
      fit();
    });
  }
  // The terminal opens at the size a first fit() gives it, worked out
  // from the font before, so that it measures its font and draws its cells
  // once.
  term.options.fontSize = fittedSize(freeArea(), term.options.fontSize, modelBoxAt);
  term.open(element);
  term.textarea.setAttribute('aria-label', 'Eingabe für ' + program + ' (Tab führt zu den Schaltflächen der Seite)');
  term.focus();
  // Without the font's metrics the first fit() tries sizes on the terminal.
  if (!modelBoxAt(term.options.fontSize)) fit();
  window.addEventListener('resize', fitSoon);
  setTimeout(fit, 0);

  // The page's messages (copied, ...) for everyone and for screen readers.
  const status = document.getElementById('status');
  let statusTimer = null;
  function announce(text) {
    status.textContent = text;
    clearTimeout(statusTimer);
    statusTimer = setTimeout(() => { status.textContent = ''; }, 4000);
  }

  // Copied and printed text as terminals give it: without the blanks that
  // fill each row to its end.
  const withoutTrailingBlanks = (text) => text.replace(/ +$/gm, '');
  // The screen's 25 rows as text, without the blanks at the row ends and
  // the empty rows at the end.
  function screenText() {
    const buffer = term.buffer.active;
    const lines = [];
    for (let y = 0; y < 25; y++) lines.push(withoutTrailingBlanks(buffer.getLine(buffer.viewportY + y).translateToString(true)));
    while (lines.length && lines[lines.length - 1] === '') lines.pop();
    return lines.map((line) => line + '\n').join('');
  }

  function copyByCommand(text) {
    const area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    let done = false;
    try {
      done = document.execCommand('copy');
    } catch (e) {
      done = false;
    }
    area.remove();
    return done;
  }
  async function copyText(text, what) {
    let done = false;
    try {
      await navigator.clipboard.writeText(text);
      done = true;
    } catch (e) {
      done = copyByCommand(text);
    }
    announce(done ? what + ' in die Zwischenablage kopiert.' : 'Kopieren ist hier nicht möglich.');
  }
  const encoder = new TextEncoder();
  // The bytes typed or pasted and not yet taken: whole chunks as xterm.js
  // sends them, the first one taken from `inputHead` on, so that a paste
  // of any size goes in in linear time.
  const input = [];
  let inputHead = 0;
  let breakRequested = false;
  let running = true;
  let waiter = null;
  let waitTimer = null;
  // Keys for the program, from the terminal and from the key bar alike.
  function send(data) {
    if (!running) return;
    const bytes = encoder.encode(data);
    if (bytes.includes(3)) breakRequested = true;
    if (bytes.length) input.push(bytes);
    if (waiter) {
      const wake = waiter;
      waiter = null;
      clearTimeout(waitTimer);
      wake(1);
    }
  }
  term.onData(send);

  // Keys the page takes before the program sees them: Tab leaves the
  // terminal (the programs use none); Ctrl+C with a selection, and
  // Ctrl+Shift+C, copy (the browser's copy event and the clipboard); Ctrl+P
  // and F11 are the page's (see below).
  term.attachCustomKeyEventHandler((event) => {
    const ctrl = event.ctrlKey || event.metaKey;
    const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (key === 'Tab' && !ctrl && !event.altKey) {
      if (event.type === 'keydown') {
        event.preventDefault();
        focusBeside(event.shiftKey ? -1 : 1);
      }
      return false;
    }
    if (ctrl && key === 'c' && (event.shiftKey || term.hasSelection())) {
      if (event.type === 'keydown' && term.hasSelection()) copyText(withoutTrailingBlanks(term.getSelection()), 'Die Markierung wurde');
      return false;
    }
    if (ctrl && key === 'p') return false;
    if (key === 'F11') return false;
    return true;
  });

  // Tab from the terminal: the next (or, backward, the previous) link,
  // button or field of the page that can be seen, round to the first (or
  // last) at the end.
  function focusBeside(direction) {
    const all = [...document.querySelectorAll('a[href], button, input, [tabindex="0"]')]
      .filter((e) => !e.disabled && e.getClientRects().length > 0 && !element.contains(e));
    const after = all.filter((e) => term.textarea.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING);
    const before = all.filter((e) => !after.includes(e));
    const target = direction > 0 ? after[0] || all[0] : before[before.length - 1] || all[all.length - 1];
    if (target) target.focus();
  }

  for (const button of keyBar.querySelectorAll('button[data-key]')) {
    button.addEventListener('click', () => send(button.dataset.key));
  }
  document.getElementById('soft-keyboard').addEventListener('click', () => term.focus());

  const state = { program, ready: false, exitCode: null, jobs: [], term };
  window.statsPage = state;

  // The report's own page breaks: each page starts with the report header,
  // whose first line is the first line of the job.
  function pagesOf(text) {
    const lines = text.replace(/\r\n?/g, '\n').replace(/\n$/, '').split('\n');
    const first = lines.find((line) => line.trim() !== '');
    const pages = [[]];
    lines.forEach((line, i) => {
      if (i > 0 && first !== undefined && line === first && pages[pages.length - 1].length > 0) pages.push([]);
      pages[pages.length - 1].push(line);
    });
    return pages.map((page) => page.join('\n'));
  }

  // Printed sheets name the program and the date.
  const printedOn = () => new Date().toLocaleString('de-DE', { dateStyle: 'long', timeStyle: 'short' });
  const printView = document.getElementById('print-view');
  function showJob(text) {
    state.jobs.push(text);
    printView.replaceChildren();
    const caption = document.title + ' – Ausdruck vom ' + printedOn();
    for (const job of state.jobs) {
      for (const page of pagesOf(job)) {
        const pre = document.createElement('pre');
        pre.className = 'page';
        pre.dataset.caption = caption;
        pre.textContent = page;
        printView.appendChild(pre);
      }
    }
    document.getElementById('print-section').hidden = false;
    // The print dialog after the program has had its turn.
    setTimeout(printReport, 0);
  }
  function printReport() {
    document.body.classList.remove('printing-screen');
    window.print();
  }
  // "Bildschirm drucken" and Ctrl+P: the terminal's text on a sheet of its
  // own; the browser's own print command prints the reports when there are
  // any, else the screen too.
  const screenPrint = document.getElementById('screen-print');
  function prepareScreenPrint() {
    const direct = directShown() && directResult.hidden === false;
    screenPrint.querySelector('.caption').textContent =
      document.title + (direct ? ' – Direkt berechnen am ' : ' – Bildschirm am ') + printedOn();
    screenPrint.querySelector('pre').textContent = direct ? directText.textContent : screenText();
    document.body.classList.add('printing-screen');
  }
  function printScreen() {
    prepareScreenPrint();
    window.print();
  }
  window.addEventListener('beforeprint', () => {
    if (document.body.classList.contains('printing-screen') || !state.jobs.length) prepareScreenPrint();
  });
  window.addEventListener('afterprint', () => document.body.classList.remove('printing-screen'));
  document.getElementById('print').addEventListener('click', printReport);
  document.getElementById('print-screen').addEventListener('click', printScreen);
  document.getElementById('copy-screen').addEventListener('click', () => copyText(screenText(), 'Der Bildschirm wurde'));
  document.getElementById('save').addEventListener('click', () => {
    const blob = new Blob([state.jobs.join('')], { type: 'text/plain;charset=utf-8' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = program + '-ausdruck.txt';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
  document.getElementById('restart').addEventListener('click', () => window.location.reload());
  document.getElementById('restart-running').addEventListener('click', () => {
    if (running && !window.confirm('Das Programm läuft noch. Neu starten und von vorn beginnen?')) return;
    window.location.reload();
  });

  // "Vollbild" (and F11): the terminal alone on the whole screen.
  const fullscreenButton = document.getElementById('fullscreen');
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else if (frame.requestFullscreen) frame.requestFullscreen().catch(() => announce('Vollbild ist hier nicht möglich.'));
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', () => {
    fit();
    requestAnimationFrame(fit);
    if (document.fullscreenElement) term.focus();
  });
  document.addEventListener('keydown', (event) => {
    const ctrl = event.ctrlKey || event.metaKey;
    if (ctrl && !event.altKey && event.key.toLowerCase() === 'p') {
      event.preventDefault();
      printScreen();
    } else if (event.key === 'F11' && !ctrl && !event.altKey && !event.shiftKey) {
      event.preventDefault();
      toggleFullscreen();
    }
  }, true);

  const helpButton = document.getElementById('help-button');
  const help = document.getElementById('help');
  helpButton.addEventListener('click', () => {
    help.hidden = !help.hidden;
    helpButton.setAttribute('aria-expanded', String(!help.hidden));
    if (!help.hidden) help.scrollIntoView({ behavior: 'smooth', block: 'start' });
  });

  // A phone held upright: the page says once that sideways is better.
  const turnHint = document.getElementById('turn-hint');
  function hintOnce() {
    if (!coarse.matches || window.innerWidth >= window.innerHeight || window.innerWidth > 600) return;
    let shown = false;
    try {
      shown = window.localStorage.getItem('statsTurnHint') === '1';
      window.localStorage.setItem('statsTurnHint', '1');
    } catch (e) {
      shown = false;
    }
    if (shown) return;
    turnHint.hidden = false;
    fitSoon();
  }
  document.getElementById('turn-hint-close').addEventListener('click', () => {
    turnHint.hidden = true;
    fitSoon();
  });
  window.addEventListener('resize', () => {
    if (!turnHint.hidden && window.innerWidth > window.innerHeight) {
      turnHint.hidden = true;
      fitSoon();
    }
  });
  hintOnce();

  // The program's side of the page (see the console's web backend).
  const stats = {
    takeInput(capacity) {
      if (!input.length) return new Uint8Array(0);
      const first = input[0];
      const bytes = first.subarray(inputHead, Math.min(first.length, inputHead + capacity));
      inputHead += bytes.length;
      if (inputHead === first.length) {
        input.shift();
        inputHead = 0;
      }
      return bytes;
    },
    hasInput() {
      return input.length > 0;
    },
    // Calls wake(1) when there is input, at once or in send(), which so
    // runs the program on with the key; wake(0) after timeoutMs (never for
    // -1).
    waitInput(timeoutMs, wake) {
      if (input.length) {
        wake(1);
        return;
      }
      waiter = wake;
      if (timeoutMs >= 0) {
        waitTimer = setTimeout(() => {
          waiter = null;
          wake(0);
        }, timeoutMs);
      }
    },
    takeBreak() {
      const pending = breakRequested;
      breakRequested = false;
      return pending;
    },
    write(bytes) {
      state.ready = true;
      term.write(bytes);
    },
    print: showJob,
    ended(code) {
      running = false;
      state.exitCode = code;
      term.options.cursorBlink = false;
      // Written after the program's last bytes have reached the screen.
      term.write('', () => {
        state.ended = true;
        document.getElementById('ended').hidden = false;
        document.getElementById('restart').focus();
      });
    },
  };

  // "Direkt berechnen": the program's command-line mode in a module of its
  // own, with the form's values as its operands and options, as
  // `binomtab 20 0.5` runs natively; the text it writes is shown, and
  // --csv and --csv=de give the downloads. The test's fields (--test,
  // --alpha, stichsim's --p0) may stay empty: `optional` ones are not where
  // the form's focus goes first.
  const testSides = [['', 'keiner'], ['rechts', 'rechtsseitig'], ['links', 'linksseitig'], ['beidseitig', 'beidseitig']];
  const testFields = [
    { key: 'test', label: 'Test', hint: 'Test von H0 mit Ablehnungsbereich', option: 'test', choices: testSides, optional: true },
    { key: 'alpha', label: 'α', hint: 'Signifikanzniveau des Tests, echt zwischen 0 und 1 (leer: 0.05)', option: 'alpha', mode: 'decimal', optional: true },
  ];
  const forms = {
    binomtab: {
      fields: [
        { key: 'n', label: 'n', hint: 'Anzahl der Versuche, 1 bis 65534', operand: 'N', mode: 'numeric' },
        { key: 'p', label: 'p', hint: 'Erfolgswahrscheinlichkeit, echt zwischen 0 und 1 (0.5)', operand: 'P', mode: 'decimal' },
        ...testFields,
      ],
    },
    heiltest: {
      fields: [
        { key: 'n1', label: 'N1', hint: 'mit Mittel A Behandelte', operand: 'N1', mode: 'numeric' },
        { key: 'n2', label: 'N2', hint: 'mit Mittel B Behandelte, mindestens W', operand: 'N2', mode: 'numeric' },
        { key: 'w', label: 'W', hint: 'insgesamt Geheilte', operand: 'W', mode: 'numeric' },
        { key: 'grenze', label: 'Grenze', hint: 'Irrtums- bzw. Sicherheitswahrscheinlichkeit (0.05)', operand: 'GRENZE', mode: 'decimal' },
      ],
    },
    stichsim: {
      fields: [
        { key: 'ho', label: 'Ho', hint: 'Beschriftung, bis 10 Zeichen', option: 'ho' },
        { key: 'h1', label: 'H1', hint: 'Beschriftung, bis 10 Zeichen', option: 'h1' },
        { key: 'niveau', label: 'Signifikanzniveau', hint: 'Beschriftung, bis 10 Zeichen', option: 'niveau' },
        { key: 'n', label: 'n', hint: 'Stichprobenumfang, 1 bis 250', operand: 'N', mode: 'numeric' },
        { key: 'p', label: 'p', hint: '„wahres“ p, echt zwischen 0 und 1 (0.5)', operand: 'P', mode: 'decimal' },
        { key: 'anzahl', label: 'Anzahl', hint: 'Anzahl der Stichproben, 0 bis 65535', operand: 'ANZAHL', mode: 'numeric' },
        ...testFields,
        { key: 'p0', label: 'p0', hint: 'p von H0 für den Test, echt zwischen 0 und 1 (leer: das „wahre“ p)', option: 'p0', mode: 'decimal', optional: true },
        { key: 'seed', label: 'Startwert', hint: 'leer: ein neuer, zufälliger', option: 'seed', mode: 'numeric' },
      ],
    },
  }[program];
  const directView = document.getElementById('direct');
  const terminalView = document.getElementById('terminal-view');
  const directForm = document.getElementById('direct-form');
  const directError = document.getElementById('direct-error');
  const directResult = document.getElementById('direct-result');
  const directText = document.getElementById('direct-text');
  const directShown = () => !directView.hidden;
  const inputs = {};
  const refusals = {};
  for (const field of forms.fields) {
    const id = 'field-' + field.key;
    const label = document.createElement('label');
    label.htmlFor = id;
    label.textContent = field.label;
    const input = document.createElement(field.choices ? 'select' : 'input');
    input.id = id;
    input.name = field.key;
    input.autocomplete = 'off';
    if (field.choices) {
      for (const [value, text] of field.choices) input.append(new Option(text, value));
    } else {
      input.spellcheck = false;
    }
    if (field.mode) input.inputMode = field.mode;
    if (field.key === 'seed') input.placeholder = 'zufällig';
    const note = document.createElement('span');
    note.id = id + '-note';
    note.className = 'field-note';
    note.textContent = field.hint;
    const refusal = document.createElement('span');
    refusal.className = 'refusal';
    refusal.id = id + '-refusal';
    refusal.setAttribute('role', 'alert');
    note.appendChild(document.createElement('br'));
    note.appendChild(refusal);
    input.setAttribute('aria-describedby', note.id);
    document.getElementById('direct-fields').append(label, input, note);
    inputs[field.key] = input;
    refusals[field.key] = refusal;
  }

  // One command-line run in a module of its own: its exit code, its
  // standard output as bytes and its standard error as text. The module
  // hands over each stream line by line, decoded from UTF-8 and without the
  // LF; the command line writes whole lines (CSV ends them with CR LF, the
  // CR stays in the line), so the lines with their LF are its bytes.
  // `file`: a file the run writes into the module's file system (the
  // chart), read back at its end.
  function runCommandLine(args, file) {
    return new Promise((resolve) => {
      const out = [], err = [];
      const text = (lines) => lines.map((line) => line + '\n').join('');
      const options = {
        arguments: args,
        print: (line) => out.push(line),
        printErr: (line) => err.push(line),
        stats: {
          ended: (code) => {
            let written = null;
            if (file && code === 0 && options.FS) {
              try {
                written = options.FS.readFile(file);
              } catch (e) {
                written = null;
              }
            }
            resolve({ code, bytes: new TextEncoder().encode(text(out)), errors: text(err), file: written });
          },
        },
      };
      // In a task of its own: with the module compiled, createProgram()
      // runs the whole command line at once, and a long run would keep the
      // page from drawing the view before it.
      setTimeout(() => {
        createProgram(options).catch((e) => resolve({ code: -1, bytes: new Uint8Array(0), errors: String(e), file: null }));
      }, 0);
    });
  }

  // The command line of the form's values: the options given, then the
  // operands behind "--", so that a value starting with "-" stays a value.
  function commandLineOf(values, extra) {
    const options = [], operands = [];
    for (const field of forms.fields) {
      const value = values[field.key];
      if (field.option) {
        if (value !== '') options.push('--' + field.option + '=' + value);
      } else {
        operands.push(value);
      }
    }
    return [...extra, ...options, '--', ...operands];
  }

  // The field a refusal names ("binomtab: N muß ...", "stichsim: --seed
  // braucht ...", "heiltest: Es muß N2 >= W sein."), or null.
  function fieldOfMessage(message) {
    const m = /^[a-z]+: (--)?([A-Za-z0-9]+)\b/.exec(message);
    let field = m && forms.fields.find((f) => (m[1] ? f.option === m[2] : f.operand === m[2]));
    if (!field) {
      const words = message.split(/[^A-Za-z0-9]+/);
      field = forms.fields.find((f) => f.operand && words.includes(f.operand));
    }
    return field ? field.key : null;
  }

  const direct = { runs: 0, busy: false, values: null, args: null, text: null, csv: {}, millis: null, charts: null, svg: null };
  const chartFile = '/grafik.svg';
  const chartBox = document.getElementById('direct-chart');
  const chartImage = document.getElementById('direct-chart-image');
  function showChart(svg) {
    if (chartImage.src) URL.revokeObjectURL(chartImage.src);
    direct.svg = svg;
    chartBox.hidden = !svg;
    for (const button of document.querySelectorAll('.chart-download')) button.hidden = !svg;
    if (!svg) {
      chartImage.removeAttribute('src');
      return;
    }
    chartImage.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    chartImage.alt = 'Grafik zu ' + program + ' ' + direct.args.filter((a) => !a.startsWith('-')).join(' ');
  }
  // The chart as PNG, 1600 x 1000: the SVG drawn into a canvas.
  async function chartPng() {
    await chartImage.decode();
    const canvas = document.createElement('canvas');
    canvas.width = 1600;
    canvas.height = 1000;
    const context = canvas.getContext('2d');
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(chartImage, 0, 0, canvas.width, canvas.height);
    return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  }
  state.direct = direct;
  function clearRefusals() {
    for (const key of Object.keys(refusals)) {
      refusals[key].textContent = '';
      inputs[key].removeAttribute('aria-invalid');
    }
    directError.hidden = true;
    directError.textContent = '';
  }
  function addressOf(values) {
    const query = new URLSearchParams();
    for (const field of forms.fields) if (values[field.key] !== '') query.set(field.key, values[field.key]);
    return query.toString();
  }
  async function compute() {
    if (direct.busy) return;
    const started = performance.now();
    direct.busy = true;
    const values = {};
    for (const field of forms.fields) values[field.key] = inputs[field.key].value.trim();
    // A stichsim run without a seed gets a new one, kept in the address so
    // that the link shows the same samples.
    const shown = { ...values };
    if (program === 'stichsim' && values.seed === '') {
      const word = new Uint32Array(1);
      crypto.getRandomValues(word);
      shown.seed = String(word[0]);
    }
    // The chart of the same run, drawn by the program's own chart code as
    // --grafik writes it; a build that writes no chart files gives the
    // text alone.
    const args = commandLineOf(shown, []);
    let result = null;
    if (direct.charts !== false) {
      result = await runCommandLine(commandLineOf(shown, ['--grafik=' + chartFile]), chartFile);
      if (result.code === 0 && !result.file) direct.charts = false;
      else if (result.code === 0) direct.charts = true;
      else if (result.code !== 2) {
        direct.charts = false;
        result = null;
      }
    }
    if (!result) result = await runCommandLine(args);
    clearRefusals();
    direct.busy = false;
    direct.runs += 1;
    if (result.code !== 0) {
      directResult.hidden = true;
      direct.text = null;
      const message = result.errors.trim() || 'Das Programm endete mit dem Code ' + result.code + '.';
      const key = result.code === 2 ? fieldOfMessage(message) : null;
      if (key) {
        refusals[key].textContent = message;
        inputs[key].setAttribute('aria-invalid', 'true');
        inputs[key].focus();
      } else {
        directError.textContent = message;
        directError.hidden = false;
      }
      direct.error = message;
      return;
    }
    direct.error = null;
    direct.values = shown;
    direct.args = args;
    direct.csv = {};
    direct.text = result.bytes;
    showChart(result.file);
    directText.textContent = new TextDecoder().decode(result.bytes);
    directResult.hidden = false;
    window.history.replaceState(null, '', '?' + addressOf(shown));
    direct.millis = performance.now() - started;
  }
  directForm.addEventListener('submit', (event) => {
    event.preventDefault();
    compute();
  });

  function download(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  const baseName = () => [program, ...forms.fields.filter((f) => f.operand).map((f) => direct.values[f.key])].join('-');
  async function csvOf(dialect) {
    if (!direct.csv[dialect]) {
      const result = await runCommandLine(commandLineOf(direct.values, [dialect]));
      if (result.code !== 0) {
        directError.textContent = result.errors.trim();
        directError.hidden = false;
        return null;
      }
      direct.csv[dialect] = result.bytes;
    }
    return direct.csv[dialect];
  }
  document.getElementById('download-text').addEventListener('click', () => {
    if (direct.text) download(direct.text, baseName() + '.txt', 'text/plain;charset=utf-8');
  });
  document.getElementById('download-csv').addEventListener('click', async () => {
    const bytes = await csvOf('--csv');
    if (bytes) download(bytes, baseName() + '.csv', 'text/csv;charset=utf-8');
  });
  document.getElementById('download-csv-de').addEventListener('click', async () => {
    const bytes = await csvOf('--csv=de');
    if (bytes) download(bytes, baseName() + '-de.csv', 'text/csv;charset=utf-8');
  });
  document.getElementById('download-svg').addEventListener('click', () => {
    if (direct.svg) download(direct.svg, baseName() + '.svg', 'image/svg+xml');
  });
  document.getElementById('download-png').addEventListener('click', async () => {
    if (direct.svg) download(await chartPng(), baseName() + '.png', 'image/png');
  });
  document.getElementById('copy-link').addEventListener('click', () => {
    const values = direct.values || Object.fromEntries(forms.fields.map((f) => [f.key, inputs[f.key].value.trim()]));
    const url = new URL(window.location.href);
    url.search = addressOf(values);
    copyText(url.href, 'Der Link wurde');
  });

  // The two views: the terminal first, "Direkt berechnen" beside it.
  const viewButtons = { terminal: document.getElementById('view-terminal'), direct: document.getElementById('view-direct') };
  function showView(name) {
    terminalView.hidden = name !== 'terminal';
    directView.hidden = name !== 'direct';
    for (const [key, button] of Object.entries(viewButtons)) button.setAttribute('aria-selected', String(key === name));
    if (name === 'terminal') {
      fit();
      term.focus();
    } else {
      const first = forms.fields.find((f) => inputs[f.key].value === '' && f.key !== 'seed' && !f.optional);
      (first ? inputs[first.key] : document.getElementById('compute')).focus();
    }
  }
  viewButtons.terminal.addEventListener('click', () => showView('terminal'));
  viewButtons.direct.addEventListener('click', () => showView('direct'));

  // A link with the form's values opens the result in this view; ?seed=S
  // alone starts the dialog with that seed.
  const query = new URLSearchParams(window.location.search);
  if (forms.fields.some((f) => f.key !== 'seed' && query.has(f.key))) {
    for (const field of forms.fields) {
      if (!query.has(field.key)) continue;
      const value = query.get(field.key);
      // A side the list does not have still goes to the program, which
      // names it in its refusal.
      const input = inputs[field.key];
      if (field.choices && !field.choices.some(([choice]) => choice === value)) input.append(new Option(value, value));
      input.value = value;
    }
    showView('direct');
    compute();
  }

  // ?seed=S as the command line takes --seed S, for stichsim, the one
  // program that draws: the other pages ignore it, so that one address
  // ending can be added to every page.
  const args = [];
  const seed = new URLSearchParams(window.location.search).get('seed');
  if (seed !== null && program === 'stichsim') args.push('--seed', seed);
  // The program's standard error (a refused seed) goes to the screen, as
  // in a terminal, so that the reader sees why the program ended.
  const printErr = (text) => {
    console.error(text);
    term.write(text.replace(/\n/g, '\r\n') + '\r\n');
  };
  // xterm.js parses the first write after a key at once, not in a task of
  // its own. So marked (the empty input reaches no one: the program waits
  // for no key yet), the program's first screen is parsed within this
  // script, and the terminal's first frame shows it.
  term.input('', true);
  createProgram({ stats, arguments: args, print: (t) => console.log(t), printErr });
})();
