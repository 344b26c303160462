// The page of one program: an 80 x 25 xterm.js terminal in the PC colours,
// the bytes the program's screen renderer sends written to it, the keys it
// sends queued for the program's key decoder, each print job in the print
// view, and the button "Neu starten" at every end of the program.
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
    fontSize: 16, drawBoldTextInBrightColors: false,
  });
  const element = document.getElementById('terminal');
  const frame = document.getElementById('frame');
  term.open(element);
  term.focus();

  // A window smaller than the terminal scales it down instead of cutting it.
  function fit() {
    const width = element.scrollWidth, height = element.scrollHeight;
    if (!width || !height) return;
    const available = document.documentElement.clientWidth - 2 * frame.getBoundingClientRect().left;
    const free = window.innerHeight - frame.getBoundingClientRect().top - 8;
    const scale = Math.min(1, available / width, Math.max(free, 100) / height);
    element.style.transform = scale < 1 ? 'scale(' + scale + ')' : '';
    frame.style.width = Math.ceil(width * scale) + 'px';
    frame.style.height = Math.ceil(height * scale) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();
  setTimeout(fit, 0);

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
  term.onData((data) => {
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
  });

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

  const printView = document.getElementById('print-view');
  function showJob(text) {
    state.jobs.push(text);
    printView.replaceChildren();
    for (const job of state.jobs) {
      for (const page of pagesOf(job)) {
        const pre = document.createElement('pre');
        pre.className = 'page';
        pre.textContent = page;
        printView.appendChild(pre);
      }
    }
    document.getElementById('print-section').hidden = false;
    // The print dialog after the program has had its turn.
    setTimeout(() => window.print(), 0);
  }
  document.getElementById('print').addEventListener('click', () => window.print());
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
    waitInput(timeoutMs) {
      if (input.length) return Promise.resolve(1);
      return new Promise((resolve) => {
        waiter = resolve;
        if (timeoutMs >= 0) {
          waitTimer = setTimeout(() => {
            waiter = null;
            resolve(0);
          }, timeoutMs);
        }
      });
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
  createProgram({ stats, arguments: args, print: (t) => console.log(t), printErr });
})();
