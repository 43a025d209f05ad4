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
  const state = { game: null, exited: null, themes: [], aspect: params.get('aspect') === '1', audio: null };

  function say(text) { $('status').textContent = text; }

  // --- layout: the largest whole multiple of the picture that fits ---------

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const w = picture.width, h = picture.height;
    const look43 = state.aspect && w === 320;
    const shapeH = look43 ? 240 : h;
    const full = document.fullscreenElement != null;
    const below = full ? 0 : $('keys').offsetHeight + $('controls').offsetHeight + $('status').offsetHeight + 40;
    const roomW = window.innerWidth * ratio, roomH = Math.max(window.innerHeight - below, 100) * ratio;
    let scale = Math.floor(Math.min(roomW / w, roomH / shapeH));
    let cssW, cssH;
    if (scale >= 1) {
      cssW = (w * scale) / ratio;
      cssH = (shapeH * scale) / ratio;
    } else {  // a tiny window still shows all of it, its shape kept
      const f = Math.min(roomW / w, roomH / shapeH);
      cssW = (w * f) / ratio;
      cssH = (shapeH * f) / ratio;
      scale = 1;
    }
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

  // --- one run of the program ----------------------------------------------

  function sheetName(fileName) {
    return fileName.replace(/\.(bmp|png)$/i, '').toUpperCase().replace(/[^A-Z0-9_-]/g, '') || 'MINE';
  }

  function prepareFiles(m, run) {
    const FS = m.FS;
    FS.mkdir(GAME);
    FS.mkdir(DATA);
    FS.mkdir(DATA + '/gfx');
    if (run.sheet) FS.writeFile(DATA + '/gfx/' + run.theme + '.bmp', run.sheet);
    if (run.replay) {
      // A replay keeps to a table of its own, empty as on a fresh desktop.
      FS.writeFile(GAME + '/replay.txt', run.replay);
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
    const args = ['--data', DATA];
    // A replay is watched as on the desktop: Space pauses, the arrows change the speed.
    if (run.replay) {
      args.push('--replay', GAME + '/replay.txt', run.theme);
      return args;
    }
    args.push('--record-text', GAME + '/recording.txt');
    if (params.get('trace') === '1') args.push('--trace', GAME + '/trace.jsonl');
    if (params.get('seed')) args.push('--seed', params.get('seed'));
    args.push(run.theme);
    return args;
  }

  function offerRecording(m) {
    let text;
    try { text = m.FS.readFile(GAME + '/recording.txt'); } catch (e) { return; }
    const link = $('download');
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.hidden = false;
  }

  async function stop() {
    if (!state.game) return;
    state.game.stopAsked = true;
    await state.exited;
  }

  async function start(run) {
    await stop();
    $('download').hidden = true;
    $('again').hidden = true;
    say('');
    if (!run.sheet) {
      const answer = await fetch('gfx/' + encodeURIComponent(run.theme) + '.bmp').catch(() => null);
      // No sheet: the game itself says so, on its own screen.
      if (answer && answer.ok) run.sheet = new Uint8Array(await answer.arrayBuffer());
    }
    let finished;
    state.exited = new Promise((resolve) => { finished = resolve; });
    const errors = [];
    const m = {
      canvas: picture,
      audio: state.audio,
      noInitialRun: true,
      preRun: [(m) => prepareFiles(m, run)],
      onPictureSize: layout,
      onPictureShown: drawView,
      print: (text) => console.log(text),
      printErr: (text) => { console.warn(text); errors.push(text); },
      onAbort: (what) => end(-1, 'The game stopped: ' + what),
    };
    function end(status, problem) {
      if (state.game === m) state.game = null;
      if (problem) errors.push(problem);
      say(errors.join('\n'));
      if (!run.replay && status >= 0) offerRecording(m);
      $('again').hidden = false;
      finished({ status, errors });
    }
    state.game = m;
    state.run = run;
    // For tools and tests: the running game's module, its theme, its end.
    window.poprange.game = m;
    window.poprange.theme = run.theme;
    window.poprange.replaying = Boolean(run.replay);
    window.poprange.exited = state.exited;
    try {
      const status = await runMain(await createPoprange(m), argumentsFor(run));
      end(status);
    } catch (e) {
      end(-1, 'The game stopped: ' + e);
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

  function chooseTheme(name) {
    params.set('theme', name);
    history.replaceState(null, '', '?' + params.toString());
    start({ theme: name });
  }

  function openSheet(file) {
    if (!file) return;
    file.arrayBuffer().then((bytes) => start({ theme: sheetName(file.name), sheet: new Uint8Array(bytes) }));
  }

  function openReplay(file) {
    if (!file) return;
    // Bytes, not text: a desktop recording (.rec) is compressed.
    file.arrayBuffer().then((bytes) =>
      start({ theme: state.run ? state.run.theme : 'RANGE', replay: new Uint8Array(bytes) }));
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
    theme.addEventListener('change', () => { theme.blur(); chooseTheme(theme.value); });
    $('aspect').checked = state.aspect;
    $('aspect').addEventListener('change', (e) => {
      state.aspect = e.target.checked;
      params.set('aspect', state.aspect ? '1' : '0');
      history.replaceState(null, '', '?' + params.toString());
      e.target.blur();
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

  async function boot() {
    wire();
    try {
      state.themes = await (await fetch('themes.json')).json();
    } catch (e) {
      state.themes = ['RANGE'];
    }
    const wanted = (params.get('theme') || state.themes[0] || 'RANGE').toUpperCase();
    const theme = $('theme');
    for (const name of state.themes) theme.add(new Option(name, name));
    if (!state.themes.includes(wanted)) theme.add(new Option(wanted, wanted));
    theme.value = wanted;
    layout();
    start({ theme: wanted });
  }

  window.poprange = { start, stop, sheetName };
  boot();
})();
