// The page around the game: picks the theme, lays the picture out, keeps the
// score tables in the browser's storage, and starts one run of the program
// at a time (a fresh instance of the module each time).
'use strict';

(function () {
  const DATA = '/poprange';                   // the sheets, read-only as an installed game's
  const USER = '/home/web_user/poprange';     // the user folder, kept in IndexedDB
  const GAME = '/game';                        // this run's recording and trace
  const $ = (id) => document.getElementById(id);
  const screen = $('screen'), picture = $('picture'), view = $('view');
  const params = new URLSearchParams(location.search);
  const touch = window.matchMedia('(pointer: coarse)').matches;
  const state = {
    game: null, exited: null, themes: [], aspect: params.get('aspect') === '1', audio: null,
    wasm: null,          // the game's WebAssembly, fetched once for every run
    own: new Map(),      // the sheets of one's own opened in this visit, by theme name
    updated: false,      // a new version of the site has taken over: reload before the next game
  };

  function say(text) { $('status').textContent = text; }

  // --- what the game waits for ------------------------------------------------

  // The game's notice over the picture and in the page's title; at the name
  // entry on a touch screen, a text field whose keys go to the game, so
  // that the device's keyboard opens.
  function showNotice(text, typing) {
    const notice = $('notice');
    notice.textContent = text;
    notice.hidden = !text;
    document.title = text ? 'poprange \u2014 ' + text : 'poprange';
    const field = $('typing');
    const open = Boolean(typing && touch);
    if (open !== !$('typing-box').hidden) {
      $('typing-box').hidden = !open;
      layout();
    }
    if (open) {
      field.value = TYPING_REST;
      field.focus();
    } else if (document.activeElement === field) {
      field.blur();
    }
  }

  // The field holds one blank, so that a device's Backspace has something to
  // delete; what it gains or loses is sent on as the keys the game knows.
  const TYPING_REST = ' ';

  function typeKey(key) {
    window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  }

  function wireTyping() {
    const field = $('typing');
    field.addEventListener('keydown', (e) => {
      // Enter ends the name; the rest comes as the field's text.
      e.stopPropagation();
      if (e.key === 'Enter') {
        e.preventDefault();
        typeKey('Enter');
      }
    });
    field.addEventListener('input', () => {
      const text = field.value;
      if (text.length < TYPING_REST.length) typeKey('Backspace');
      for (const c of text.slice(TYPING_REST.length)) typeKey(c);
      field.value = TYPING_REST;
    });
    $('typing-box').addEventListener('submit', (e) => { e.preventDefault(); typeKey('Enter'); });
  }

  // The game starts on the visitor's first click, tap or key, which also
  // lets the page make sound; its 90 seconds do not run before anyone looks.
  function firstGesture() {
    return new Promise((begin) => {
      const types = ['pointerdown', 'keydown', 'touchstart'];
      const once = () => {
        for (const type of types) window.removeEventListener(type, once, true);
        begin();
      };
      for (const type of types) window.addEventListener(type, once, true);
    });
  }

  // --- loading, and the words for a page that cannot run --------------------

  function loading(what, done) {
    const box = $('loading');
    box.hidden = false;
    box.classList.remove('problem');
    $('loading-what').textContent = what;
    const bar = $('loading-bar');
    if (done === undefined) bar.removeAttribute('value');
    else bar.value = done;
  }

  function loaded() { $('loading').hidden = true; }

  // Stops the page with a reason and what to do, in place of the picture.
  function cannotRun(text, command) {
    const box = $('loading');
    box.hidden = false;
    box.classList.add('problem');
    const what = $('loading-what');
    what.textContent = text;
    if (command) {
      what.append('\n');
      const code = document.createElement('code');
      code.textContent = command;
      what.append(code);
    }
    say(text + (command ? ' ' + command : ''));
  }

  function problemBeforeStart() {
    if (location.protocol === 'file:')
      return ['This page was opened from the disk, and browsers run its game only when a web server hands it over. ' +
              'Serve this folder and open the address it prints, for example:', 'python3 -m http.server 8000'];
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
      return ['This browser cannot run WebAssembly, which the game is made of. ' +
              'Any current Chrome, Edge, Firefox or Safari can.'];
    if (typeof window.createPoprange !== 'function')
      return ['The game\'s file poprange.js did not load. If you host this page, copy every file of the site ' +
              '(build/web/site, made by ./build.sh web) to the server.'];
    return null;
  }

  // The game's WebAssembly with its progress; a missing file is said in words.
  async function fetchGame() {
    if (state.wasm) return state.wasm;
    loading('Loading the game…', 0);
    let answer;
    try {
      answer = await fetch('poprange.wasm');
    } catch (e) {
      throw new Error('The game\'s file poprange.wasm could not be fetched (' + e.message + '). ' +
                      'Check the connection and reload the page.');
    }
    if (!answer.ok)
      throw new Error('This site has no poprange.wasm, the game itself (the server answered ' + answer.status +
                      '). If you host it, copy every file of build/web/site, made by ./build.sh web.');
    const total = Number(answer.headers.get('Content-Length')) || 0;
    if (!answer.body || !total) return (state.wasm = new Uint8Array(await answer.arrayBuffer()));
    const reader = answer.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      loading('Loading the game… ' + Math.min(100, Math.floor((100 * got) / total)) + ' %', got / total);
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const part of parts) { bytes.set(part, at); at += part.length; }
    return (state.wasm = bytes);
  }

  // --- layout: the largest whole multiple of the picture that fits ---------

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const w = picture.width, h = picture.height;
    const look43 = state.aspect && w === 320;
    const shapeH = look43 ? 240 : h;
    const full = document.fullscreenElement != null;
    const room = $('room');
    // Sideways on a phone the controls go beside the picture, which then has
    // the whole height.
    const beside = !full && window.innerWidth > window.innerHeight && window.innerHeight < 560;
    room.classList.toggle('beside', beside);
    let roomW = window.innerWidth, roomH = window.innerHeight;
    if (beside) {
      roomW -= $('side').offsetWidth + 20;
      roomH -= 4;
    } else if (!full) {
      roomH = Math.max(roomH - ($('side').offsetHeight + $('typing-box').offsetHeight + 16), 100);
    }
    const fit = Math.min((roomW * ratio) / w, (roomH * ratio) / shapeH);
    let scale = Math.floor(fit);
    // A whole multiple keeps every pixel square; on a dense touch screen, or
    // when the whole multiple would leave much of the room empty, all of the
    // room is worth more.
    const stretch = scale < 1 || ((touch || beside) && !full && scale < fit * 0.92);
    const f = stretch ? fit : scale;
    const cssW = (w * f) / ratio, cssH = (shapeH * f) / ratio;
    scale = Math.max(scale, 1);
    screen.style.width = cssW + 'px';
    screen.style.height = cssH + 'px';
    screen.classList.toggle('playing', w === 320);
    picture.hidden = look43;
    view.hidden = !look43;
    if (look43) {
      view.width = w * scale;
      view.height = h * scale;
      drawView();
    }
  }

  function drawView() {
    if (view.hidden) return;
    const c = view.getContext('2d');
    c.imageSmoothingEnabled = false;
    c.drawImage(picture, 0, 0, view.width, view.height);
  }

  function showKeys(playing) {
    let text;
    if (!playing) text = '';
    else if (touch) text = 'finger: aim · tap: fire · two-finger tap: reload an empty magazine · End the game: stop early';
    else text = 'mouse: aim · left button: fire · right button: reload an empty magazine · Esc: end the game';
    $('keys').textContent = text;
  }

  // --- one run of the program ----------------------------------------------

  function sheetName(fileName) {
    return fileName.replace(/\.(bmp|png)$/i, '').toUpperCase().replace(/[^A-Z0-9_-]/g, '') || 'MINE';
  }

  // What the sheet's bytes are, whatever the file was called.
  function sheetEnding(bytes) {
    return bytes && bytes.length > 4 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e ? '.png' : '.bmp';
  }

  function prepareFiles(m, run) {
    const FS = m.FS;
    FS.mkdir(GAME);
    FS.mkdir(DATA);
    FS.mkdir(DATA + '/gfx');
    if (run.sheet) FS.writeFile(DATA + '/gfx/' + run.theme + sheetEnding(run.sheet), run.sheet);
    if (run.check || run.convert) {
      FS.writeFile(GAME + '/' + (run.check || run.convert), run.sheet);
      return;
    }
    if (run.replay) {
      // A replay keeps to a table of its own, empty as on a fresh desktop.
      FS.writeFile(GAME + '/replay.rec', run.replay);
      return;
    }
    FS.chmod(DATA + '/gfx', 0o555);
    FS.chmod(DATA, 0o555);
    FS.mkdirTree(USER);
    FS.mount(FS.filesystems.IDBFS, {}, USER);
    m.addRunDependency('user folder');
    FS.syncfs(true, (error) => {
      if (error) say('The scores cannot be kept in this browser: ' + error);
      else {
        m.userFolder = USER;
        m.userFolderMounted = true;
      }
      m.removeRunDependency('user folder');
    });
  }

  function argumentsFor(run) {
    if (run.check) return ['--check-theme', GAME + '/' + run.check];
    if (run.convert) return ['--convert-sheet', GAME + '/' + run.convert, GAME + '/converted.bmp'];
    const args = ['--data', DATA];
    // A replay is watched as on the desktop: Space pauses, the arrows change the speed.
    if (run.replay) {
      args.push('--replay', GAME + '/replay.rec', run.theme);
      return args;
    }
    args.push('--record', GAME + '/recording.rec');
    if (params.get('trace') === '1') args.push('--trace', GAME + '/trace.jsonl');
    if (params.get('seed')) args.push('--seed', params.get('seed'));
    args.push(run.theme);
    return args;
  }

  function stamp(date) {
    const two = (n) => String(n).padStart(2, '0');
    return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}-${two(date.getHours())}${two(date.getMinutes())}`;
  }

  function offerRecording(m, run) {
    // A game that never showed a frame has nothing worth watching.
    if (!m.framesShown) return;
    let bytes;
    try { bytes = m.FS.readFile(GAME + '/recording.rec'); } catch (e) { return; }
    const link = $('download');
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = `poprange-${run.theme}-${stamp(run.started)}.rec`;
    link.hidden = false;
  }

  // Closed or reloaded with a game at its end: its score is saved first, with
  // the name typed so far, and kept in the browser's storage.
  window.addEventListener('pagehide', () => {
    const m = state.game;
    if (!m || typeof m._poprange_end_now !== 'function') return;
    m._poprange_end_now();
    if (m.userFolderMounted) m.FS.syncfs(false, () => {});
  });

  async function stop() {
    if (!state.game) return;
    state.game.stopAsked = true;
    await state.exited;
  }

  // One run of the program on a fresh module: its status and what it wrote
  // to the standard streams.
  async function runProgram(run, hooks = {}) {
    const wasm = await fetchGame();
    const out = [], errors = [];
    const m = {
      canvas: picture,
      audio: state.audio,
      noInitialRun: true,
      wasmBinary: wasm,
      preRun: [(m) => prepareFiles(m, run)],
      print: (text) => { console.log(text); out.push(text); },
      printErr: (text) => { console.warn(text); errors.push(text); },
      ...hooks,
    };
    m.onNotice = showNotice;
    m.onText = (text) => { $('screen-text').textContent = text; };
    const module = await createPoprange(m);
    if (hooks.onModule) hooks.onModule(m);
    const status = await runMain(module, argumentsFor(run));
    return { status, out, errors, m };
  }

  async function start(run) {
    state.begun = true;
    window.poprange.begun = true;
    showNotice('', false);
    await stop();
    if (state.updated) {
      // Everything anew from the new version rather than old code with new files.
      location.reload();
      return;
    }
    $('download').hidden = true;
    $('again').hidden = true;
    $('findings').hidden = true;
    say('');
    if (!run.sheet) {
      loading('Loading the theme ' + run.theme + '…');
      const answer = await fetch('gfx/' + encodeURIComponent(run.theme) + '.bmp').catch(() => null);
      // No sheet: the game itself says so, on its own screen.
      if (answer && answer.ok) run.sheet = new Uint8Array(await answer.arrayBuffer());
    }
    let finished;
    state.exited = new Promise((resolve) => { finished = resolve; });
    let m = null;
    const errors = [];
    function end(status, problem) {
      if (state.game === m) state.game = null;
      if (problem) errors.push(problem);
      say(errors.join('\n'));
      if (!run.replay && status >= 0 && m) offerRecording(m, run);
      $('end').hidden = true;
      showKeys(false);
      $('again').hidden = false;
      finished({ status, errors });
    }
    run.started = new Date();
    state.run = run;
    try {
      const result = await runProgram(run, {
        onPictureSize: layout,
        onPictureShown: drawView,
        printErr: (text) => { console.warn(text); errors.push(text); },
        onAbort: (what) => end(-1, 'The game stopped: ' + what),
        onModule: (module) => {
          m = module;
          state.game = m;
          // For tools and tests: the running game's module, its theme, its end.
          window.poprange.game = m;
          window.poprange.theme = run.theme;
          window.poprange.replaying = Boolean(run.replay);
          window.poprange.exited = state.exited;
          loaded();
          $('end').hidden = Boolean(run.replay);
          showKeys(!run.replay);
        },
      });
      showNotice('', false);
      end(result.status);
    } catch (e) {
      if (!m) cannotRun(e.message || String(e));
      end(-1, m ? 'The game stopped: ' + e : '');
    }
  }

  // Main's own end: called like this, an ASYNCIFY program hands back its
  // status when it finally returns, many turns of the browser later.
  function runMain(m, args) {
    const all = ['poprange', ...args];
    const argv = m._malloc(4 * (all.length + 1));
    all.forEach((text, i) => {
      const size = m.lengthBytesUTF8(text) + 1;
      const at = m._malloc(size);
      m.stringToUTF8(text, at, size);
      m.HEAP32[(argv >> 2) + i] = at;
    });
    m.HEAP32[(argv >> 2) + all.length] = 0;
    return m.ccall('main', 'number', ['number', 'number'], [all.length, argv], { async: true });
  }

  // --- the controls ---------------------------------------------------------

  function showTheme(name, label) {
    const theme = $('theme');
    let option = [...theme.options].find((o) => o.value === name);
    if (!option) {
      option = new Option(label || name, name);
      theme.add(option);
    }
    theme.value = name;
  }

  function chooseTheme(name) {
    params.set('theme', name);
    history.replaceState(null, '', '?' + params.toString());
    const own = state.own.get(name);
    start(own ? { theme: name, sheet: own.bytes } : { theme: name });
  }

  // A sheet of one's own: the checker's word on it first, then the game.
  async function openSheet(file) {
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const theme = sheetName(file.name);
    await stop();
    const checked = await checkSheet(file.name, bytes).catch(() => null);
    state.own.set(theme, { bytes, fileName: file.name });
    const play = () => {
      showTheme(theme, theme + ' (your sheet)');
      start({ theme, sheet: bytes });
    };
    if (!checked || checked.status === 0) {
      play();
      return;
    }
    const lines = checked.out.concat(checked.errors).filter((l) => l.trim() !== '');
    // The checker's status: 1 for findings, 2 for a sheet it refuses.
    const refused = checked.status >= 2;
    // A picture in other colours the game's own converter puts on the
    // template's palette, here in the page as on the desktop.
    const convert = refused && lines.some((l) => l.includes('--convert-sheet')) ? () => convertSheet(file.name, bytes) : null;
    showFindings(file.name, lines, refused, play, convert);
  }

  async function convertSheet(fileName, bytes) {
    loading('Converting ' + fileName + '…');
    let result;
    try {
      result = await runProgram({ convert: fileName.replace(/[/\\]/g, '_') || 'sheet.bmp', sheet: bytes, theme: 'MINE' });
    } finally {
      loaded();
    }
    let converted = null;
    try { converted = result.m.FS.readFile(GAME + '/converted.bmp'); } catch (e) { converted = null; }
    if (result.status !== 0 || !converted) {
      say(`${fileName} could not be converted: ` + result.out.concat(result.errors).join(' '));
      return;
    }
    const name = fileName.replace(/\.(bmp|png)$/i, '') + '.bmp';
    await openSheet(new File([converted], name));
  }

  async function checkSheet(fileName, bytes) {
    // The file as it was given, so that the checker names it so.
    const check = fileName.replace(/[/\\]/g, '_') || 'sheet.bmp';
    loading('Checking ' + fileName + '…');
    try {
      return await runProgram({ check, sheet: bytes, theme: sheetName(fileName) });
    } finally {
      loaded();
    }
  }

  // The picture docs/themes.md gives for each kind of finding: what the
  // player would see.
  const findingPictures = [
    [/not 320 x 200/, 'narrow'], [/: empty \(/, 'empty'], [/ transparent pixels/, 'holes'],
    [/outside slot 0's outline/, 'outline'], [/crosshair not centred/, 'off-centre'],
    [/no transparent pixel/, 'solid'], [/colours past the palette/, 'past-palette'],
    [/label plate/, 'plates'], [/edge line/, 'edges'], [/swatch .* is index 0/, 'swatch'],
    [/on text's ground/, 'text'], [/surrounded by entry/, 'transparent'],
    [/at another entry/, 'reordered'], [/24-bit|true colour|palette colours/, 'refused'],
  ];

  function showFindings(fileName, lines, refused, play, convert) {
    const box = $('findings');
    $('findings-title').textContent = refused
      ? `The game cannot play ${fileName}:`
      : `${fileName} plays, but players will see this:`;
    const list = $('findings-list');
    list.replaceChildren();
    const shown = new Set();
    for (const line of lines) {
      // The desktop's command for it is the button here.
      if (convert && /--convert-sheet|^To make a copy/.test(line)) continue;
      const item = document.createElement('li');
      // The checker starts its lines with the path it was given.
      item.textContent = line.replaceAll(GAME + '/', '');
      // One picture for each kind, beside its first line.
      const kind = (findingPictures.find(([pattern]) => pattern.test(line)) || [])[1];
      if (kind && !shown.has(kind)) {
        shown.add(kind);
        const picture = document.createElement('img');
        picture.src = 'findings/finding-' + kind + '.png';
        picture.alt = 'What players see of this';
        picture.className = 'finding';
        item.append(picture);
      }
      list.append(item);
    }
    if (refused && !convert) {
      const item = document.createElement('li');
      item.textContent = 'A sheet is a 320 × 200 picture with a palette of up to 256 colours, saved as BMP or PNG. ' +
        'An image editor can save one: in GIMP, Image › Mode › Indexed, then export as PNG.';
      list.append(item);
    }
    $('findings-play').hidden = refused && !convert;
    $('findings-play').textContent = convert ? 'Convert it to palette colours' : 'Play it anyway';
    $('findings-play').onclick = () => { box.hidden = true; if (convert) convert(); else play(); };
    $('findings-cancel').onclick = () => { box.hidden = true; chooseTheme(state.themes[0] || 'RANGE'); };
    box.hidden = false;
    say(refused ? `The game cannot play ${fileName}.` : `The theme checker has ${lines.filter((l) => !/: usable$/.test(l)).length} findings for ${fileName}.`);
    $(refused && !convert ? 'findings-cancel' : 'findings-play').focus();
  }

  // The header lines of a recording, plain or compressed.
  async function recordingText(bytes) {
    const magic = 'poprange recording 1\n';
    const head = new TextDecoder('latin1').decode(bytes.subarray(0, magic.length));
    if (!/^poprange recording [12]\n$/.test(head)) return new TextDecoder('latin1').decode(bytes.subarray(0, 4096));
    if (typeof DecompressionStream !== 'function') return '';
    const stream = new Blob([bytes.subarray(magic.length + 4)]).stream().pipeThrough(new DecompressionStream('deflate'));
    const reader = stream.getReader();
    let text = '';
    while (text.length < 4096) {
      const { done, value } = await reader.read().catch(() => ({ done: true }));
      if (done) break;
      text += new TextDecoder('latin1').decode(value);
    }
    reader.cancel().catch(() => {});
    return text;
  }

  async function digest(bytes) {
    if (!crypto.subtle) return '';
    const hash = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return [...hash].map((b) => b.toString(16).padStart(2, '0')).join('');
  }

  // A recording plays on the sheet it names: a shipped theme, or a sheet of
  // one's own opened in this visit.
  async function openReplay(file) {
    if (!file) return;
    // Bytes, not text: a recording (.rec) is compressed.
    const bytes = new Uint8Array(await file.arrayBuffer());
    const text = await recordingText(bytes);
    const theme = ((text.match(/^\s*theme\s+(\S+)/m) || [])[1] || (state.run ? state.run.theme : 'RANGE')).toUpperCase();
    const sheetDigest = (text.match(/^\s*sheet\s+([0-9a-f]{64})/m) || [])[1];
    const own = state.own.get(theme);
    let sheet = own ? own.bytes : null;
    if (!own && !state.themes.includes(theme)) {
      say(`${file.name} was played on a sheet called ${theme}, which this page does not have. ` +
          `Open that sheet with "Your sheet…" first, then replay the recording.`);
      return;
    }
    if (sheetDigest && sheet && (await digest(sheet)) !== sheetDigest) {
      say(`${file.name} was played on another sheet called ${theme} than the one opened here, so it cannot be replayed on it.`);
      return;
    }
    showTheme(theme, own ? theme + ' (your sheet)' : theme);
    start({ theme, replay: bytes, sheet });
  }

  function wakeAudio() {
    // Browsers allow sound only after a gesture.
    const Audio = window.AudioContext || window.webkitAudioContext;
    if (!Audio) return;
    if (!state.audio) state.audio = new Audio();
    if (state.audio.state === 'suspended') state.audio.resume();
    if (state.game) state.game.audio = state.audio;
  }

  function wire() {
    const theme = $('theme');
    // The arrow keys walk the list without starting a game under the cursor;
    // Enter, a click or leaving the list chooses.
    let walking = false;
    theme.addEventListener('keydown', (e) => {
      if (e.key.startsWith('Arrow') || e.key === 'Home' || e.key === 'End' || e.key === 'PageUp' || e.key === 'PageDown') walking = true;
      if (e.key === 'Enter' && walking) { walking = false; chooseTheme(theme.value); }
    });
    theme.addEventListener('change', () => { if (!walking) { theme.blur(); chooseTheme(theme.value); } });
    theme.addEventListener('blur', () => {
      if (walking) { walking = false; if (!state.run || theme.value !== state.run.theme) chooseTheme(theme.value); }
    });
    $('controls').addEventListener('submit', (e) => e.preventDefault());
    // Keys typed at the page's controls are theirs: the game listens on the
    // window, past which they do not bubble.
    $('side').addEventListener('keydown', (e) => e.stopPropagation());
    $('aspect').checked = state.aspect;
    $('aspect').addEventListener('change', (e) => {
      state.aspect = e.target.checked;
      params.set('aspect', state.aspect ? '1' : '0');
      history.replaceState(null, '', '?' + params.toString());
      layout();
    });
    $('fullscreen').addEventListener('click', (e) => {
      e.target.blur();
      if (document.fullscreenElement) document.exitFullscreen();
      else $('room').requestFullscreen().catch((error) => say('No full screen here: ' + error.message));
    });
    $('sheet').addEventListener('change', (e) => { openSheet(e.target.files[0]); e.target.value = ''; });
    $('replay').addEventListener('change', (e) => { openReplay(e.target.files[0]); e.target.value = ''; });
    $('again').addEventListener('click', (e) => { e.target.blur(); start({ theme: state.run.theme, sheet: state.run.sheet }); });
    // The game's own way out, for players without an Escape key.
    $('end').addEventListener('click', (e) => {
      e.target.blur();
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true }));
    });
    const room = $('room');
    room.addEventListener('dragover', (e) => { e.preventDefault(); room.classList.add('dropping'); });
    room.addEventListener('dragleave', () => room.classList.remove('dropping'));
    room.addEventListener('drop', (e) => {
      e.preventDefault();
      room.classList.remove('dropping');
      const file = e.dataTransfer.files[0];
      if (file && /\.(txt|rec)$/i.test(file.name)) openReplay(file);
      else openSheet(file);
    });
    screen.addEventListener('contextmenu', (e) => e.preventDefault());
    for (const type of ['pointerdown', 'keydown', 'touchstart']) window.addEventListener(type, wakeAudio, true);
    window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', layout);
  }

  // The site kept for offline play; a new version takes over before the next game.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    const had = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener('controllerchange', () => { if (had) state.updated = true; });
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('poprange: no offline copy:', e.message));
  }

  async function boot() {
    wire();
    const problem = problemBeforeStart();
    if (problem) {
      cannotRun(...problem);
      return;
    }
    keepOffline();
    try {
      state.themes = await (await fetch('themes.json')).json();
    } catch (e) {
      state.themes = ['RANGE'];
    }
    const wanted = (params.get('theme') || state.themes[0] || 'RANGE').toUpperCase();
    for (const name of state.themes) $('theme').add(new Option(name, name));
    showTheme(wanted);
    layout();
    wireTyping();
    const gesture = firstGesture();
    try {
      await fetchGame();
      loaded();
    } catch (e) {
      cannotRun(e.message || String(e));
      return;
    }
    if (state.begun) return;  // a theme or a sheet chosen meanwhile started a game
    showNotice('Click or tap to play', false);
    await gesture;
    if (!state.begun) start({ theme: wanted });
  }

  window.poprange = { start, stop, sheetName, begun: false };
  boot();
})();
