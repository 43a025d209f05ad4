// The few things the browser port asks of the page, for --js-library. The page
// (web/app.js) gives Module.canvas, the element #screen that takes the
// pointer, and Module.audio once a gesture has allowed sound.
mergeInto(LibraryManager.library, {
  $poprangeWeb: {image: null, context: null, chain: null, outQueued: null, pending: '', said: {}},

  // The port hands over the screen's words at every picture; the page hears
  // of them only when they change (what, as said last).
  $poprangeChanged__deps: ['$poprangeWeb'],
  $poprangeChanged: function(what, value) {
    var said = poprangeWeb.said;
    if (what in said ? said[what] === value : value === '') return false;
    said[what] = value;
    return true;
  },

  // The browser's storage and the user folder in memory, one exchange at a
  // time: in (populate) brings the stored files in, out writes the folder
  // back. An out asked for while one waits to start is that one. Each
  // resolves with the storage's error, or null.
  // The stored files newer than the folder's, or missing from it, brought
  // in; and a file this tab stored that the storage no longer holds removed,
  // as another tab's save removed it (a recording whose row left the table),
  // unless this tab changed it since. A file this tab has not stored yet
  // stays. Module.stored is what the storage held as this tab last had it
  // whole (web/page/program.js): each file's time.
  $poprangeMergeIn__deps: ['$IDBFS'],
  $poprangeMergeIn: function() {
    return new Promise(function(done) {
      var mount = FS.lookupPath(Module['userFolder']).node.mount;
      IDBFS.getRemoteSet(mount, function(error, remote) {
        if (error) return done(error);
        IDBFS.getLocalSet(mount, function(error, local) {
          if (error) return done(error);
          var stored = Module['stored'] || {};
          var failed = null;
          Object.keys(local.entries).filter(function(path) {
            var mine = local.entries[path];
            return !remote.entries[path] && path in stored && stored[path] === +mine.timestamp &&
                   FS.isFile(FS.stat(path).mode);
          }).forEach(function(path) {
            IDBFS.removeLocalEntry(path, function(e) { if (e) failed = e; });
            delete stored[path];
          });
          var newer = Object.keys(remote.entries).filter(function(path) {
            var mine = local.entries[path];
            return !mine || remote.entries[path].timestamp > mine.timestamp;
          }).sort();
          if (!newer.length) return done(failed);
          IDBFS.getDB(mount.mountpoint, function(error, db) {
            if (error) return done(error);
            var store = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME);
            var entries = {}, left = newer.length;
            newer.forEach(function(path) {
              IDBFS.loadRemoteEntry(store, path, function(error, entry) {
                if (error) failed = error;
                else entries[path] = entry;
                if (--left) return;
                // Folders before the files in them.
                newer.forEach(function(at) {
                  if (!entries[at] || failed) return;
                  IDBFS.storeLocalEntry(at, entries[at], function(e) { if (e) failed = e; });
                  if (!failed) stored[at] = +entries[at].timestamp;
                });
                done(failed);
              });
            });
          });
        });
      });
    });
  },

  $poprangeStore__deps: ['$poprangeWeb', '$poprangeMergeIn'],
  $poprangeStore: function(populate) {
    var w = poprangeWeb;
    if (!populate && w.outQueued) return w.outQueued;
    var run = function() {
      if (!populate) w.outQueued = null;
      return new Promise(function(done) {
        // The page's tabs share the storage: each writes back only in its
        // turn, and only after taking in what the others stored.
        var whole = function(after) {
          return function(error) {
            if (!error && Module['noteStored']) Module['noteStored']();
            after(error);
          };
        };
        var sync = function(after) {
          if (populate) return FS.syncfs(true, whole(after));
          poprangeMergeIn().then(function(error) {
            if (error) return after(error);
            FS.syncfs(false, whole(after));
          });
        };
        var locked = function(after) {
          if (typeof navigator === 'undefined' || !navigator.locks || Module['leaving'])
            return sync(after);
          navigator.locks.request('poprange-tables', function() {
            return new Promise(function(release) { sync(function(error) { release(); after(error); }); });
          }).catch(function(error) { after(error); });
        };
        locked(function(error) {
          if (error) {
            console.error('poprange: cannot keep the scores in this browser:', error);
            if (Module['onStorageError']) Module['onStorageError'](String(error && error.message || error));
          }
          if (Module['onSynced']) Module['onSynced'](error);
          done(error || null);
        });
      });
    };
    w.chain = (w.chain || Promise.resolve()).then(run, run);
    if (!populate) w.outQueued = w.chain;
    return w.chain;
  },

  // Every file of the user folder, written at once to the page's own
  // synchronous store (localStorage), which the browser keeps even when the
  // page goes before IndexedDB has them; the next visit puts them back
  // (web/page/program.js). The key poprange-pending holds them until the
  // storage has them.
  $poprangeKeep__deps: ['$poprangeWeb'],
  $poprangeKeep: function() {
    var w = poprangeWeb;
    var folder = Module['userFolder'];
    var files = {};
    var walk = function(dir) {
      FS.readdir(dir).forEach(function(name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var stat = FS.stat(path);
        if (FS.isDir(stat.mode)) walk(path);
        else if (FS.isFile(stat.mode) && !/\.lock$/.test(name)) {
          var bytes = FS.readFile(path);
          var text = '';
          for (var i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          files[path.substring(folder.length)] = {data: btoa(text), time: stat.mtime.getTime()};
        }
      });
    };
    try {
      walk(folder);
      w.pending = Date.now() + '-' + Math.random();
      localStorage.setItem('poprange-pending', JSON.stringify({files: files, at: w.pending}));
    } catch (e) {
      console.error('poprange: cannot keep the scores in this page:', e);
      if (Module['onStorageError']) Module['onStorageError'](String(e && e.message || e));
      return 0;
    }
    return w.pending;
  },

  // The store's turn (Web Locks): in it a tab first takes in what the
  // others stored, so that its save reads the table as they left it, and it
  // writes back before the next tab's turn. Asked without waiting (the run
  // waits in its host's turns); a turn that does not come within 10 s is
  // not waited for.
  poprange_web_ask_turn__deps: ['$poprangeWeb', '$poprangeMergeIn'],
  poprange_web_ask_turn: function() {
    var w = poprangeWeb;
    if (!Module['userFolderMounted'] || Module['leaving'] || typeof navigator === 'undefined' || !navigator.locks)
      return 0;
    var turn = w.turn = {held: false, release: null};
    var late = setTimeout(function() { turn.held = true; }, 10000);
    navigator.locks.request('poprange-tables', function() {
      clearTimeout(late);
      if (w.turn !== turn || turn.held) return;  // no longer wanted
      return new Promise(function(release) {
        turn.release = release;
        poprangeMergeIn().then(function() { turn.held = true; });
      });
    }).catch(function() { turn.held = true; });
    return 1;
  },

  poprange_web_turn_held__deps: ['$poprangeWeb'],
  poprange_web_turn_held: function() {
    var turn = poprangeWeb.turn;
    return !turn || turn.held ? 1 : 0;
  },

  poprange_web_let_go__deps: ['$poprangeWeb'],
  poprange_web_let_go: function() {
    var w = poprangeWeb, turn = w.turn;
    w.turn = null;
    if (turn && turn.release) turn.release();
  },

  // A table's lock is let go: what the game saved is kept at once in the
  // page's synchronous store, then written to the browser's storage, in the
  // turn when it holds one.
  poprange_web_saved__deps: ['$poprangeWeb', '$poprangeStore', '$poprangeKeep'],
  poprange_web_saved: function() {
    var w = poprangeWeb, turn = w.turn;
    w.turn = null;
    if (!Module['userFolderMounted']) {
      if (turn && turn.release) turn.release();
      return;
    }
    var kept = poprangeKeep();
    var stored = function(error) {
      try {
        var pending = JSON.parse(localStorage.getItem('poprange-pending') || 'null');
        if (!error && kept && pending && pending.at === kept) localStorage.removeItem('poprange-pending');
      } catch (e) {}
    };
    if (!turn || !turn.release) return poprangeStore(false).then(stored);
    FS.syncfs(false, function(error) {
      if (!error && Module['noteStored']) Module['noteStored']();
      if (error) {
        console.error('poprange: cannot keep the scores in this browser:', error);
        if (Module['onStorageError']) Module['onStorageError'](String(error && error.message || error));
      }
      stored(error);
      turn.release();
      if (Module['onSynced']) Module['onSynced'](error);
    });
  },

  // The score owed from the time's-up until it is saved, handed to the page
  // (web/page/owed.js) to keep however the browser goes; let go of once the
  // save is in the browser's storage.
  // The name is the PC's characters, a byte each.
  poprange_web_owe: function(theme, score, name, nameLength, recording, length) {
    if (Module['onOwed'])
      Module['onOwed']({theme: UTF8ToString(theme), score: score, name: HEAPU8.slice(name, name + nameLength),
                        recording: HEAPU8.slice(recording, recording + length)});
  },
  poprange_web_owed_saved__deps: ['$poprangeStore'],
  poprange_web_owed_saved: function() {
    if (!Module['userFolderMounted'] || !Module['onOwedSaved']) return;
    poprangeStore(false).then(function(error) { if (!error) Module['onOwedSaved'](); });
  },

  // The picture, RGBA, into the canvas; the canvas takes the picture's size.
  // Game frames are counted in Module.framesShown (the tests wait on it).
  poprange_web_show__deps: ['$poprangeWeb'],
  poprange_web_show: function(rgba, width, height, isFrame) {
    var canvas = Module['canvas'];
    if (!canvas) return;
    var w = poprangeWeb;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      w.image = null;
      if (Module['onPictureSize']) Module['onPictureSize'](width, height);
    }
    if (!w.context || w.context.canvas !== canvas) w.context = canvas.getContext('2d');
    var bytes = width * height * 4;
    // The view over the heap is made again only when the heap moved.
    if (!w.image || w.image.data.buffer !== HEAPU8.buffer || w.image.data.byteOffset !== rgba ||
        w.image.data.length !== bytes) {
      w.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, bytes), width, height);
    }
    w.context.putImageData(w.image, 0, 0);
    if (isFrame) Module['framesShown'] = (Module['framesShown'] || 0) + 1;
    if (Module['onPictureShown']) Module['onPictureShown']();
  },

  // Seconds since local midnight, to the millisecond.
  poprange_web_local_seconds: function() {
    var now = new Date();
    var midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
    return (now.getTime() - midnight.getTime()) / 1000;
  },

  // Where #screen is on the page, in CSS pixels: left, top, width, height.
  poprange_web_screen_rect: function(out) {
    var e = document.getElementById('screen');
    var r = e ? e.getBoundingClientRect() : {left: 0, top: 0, width: 0, height: 0};
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
  },

  // Plays count mono samples made by the game at rate.
  poprange_web_play: function(samples, count, rate) {
    var audio = Module['audio'];
    if (!audio || audio.state !== 'running') return;
    var buffer = audio.createBuffer(1, count, rate);
    buffer.copyToChannel(new Float32Array(HEAPF32.buffer, samples, count), 0);
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.start();
  },

  // The page has asked the game to stop (another theme, another sheet).
  poprange_web_stop_asked: function() {
    return Module['stopAsked'] ? 1 : 0;
  },

  // The folder the page mounted in the browser's storage, if it did.
  poprange_web_user_folder: function(out, size) {
    var folder = Module['userFolderMounted'] ? Module['userFolder'] : '';
    if (!folder || lengthBytesUTF8(folder) >= size) return 0;
    stringToUTF8(folder, out, size);
    return 1;
  },

  // What the game waits for: the page shows it (web/app.js), and opens its
  // text field when the wait is for typing.
  poprange_web_notice__deps: ['$poprangeChanged'],
  poprange_web_notice: function(text, length, typing) {
    var words = UTF8ToString(text, length);
    if (!poprangeChanged('notice', (typing ? '\u0001' : '') + words)) return;
    if (Module['onNotice']) Module['onNotice'](words, typing !== 0);
    else document.title = words ? 'poprange \u2014 ' + words : 'poprange';
  },

  // The device the player used last (0 mouse and keys, 1 touch, 2 pad):
  // the page's hints name it as the notices do.
  poprange_web_device__deps: ['$poprangeChanged'],
  poprange_web_device: function(device) {
    if (!poprangeChanged('device', device)) return;
    if (Module['onDevice']) Module['onDevice'](['keys', 'touch', 'pad'][device] || 'keys');
  },

  // The page's own text field is open (the name on a touch screen): its
  // keys are typed on the glass.
  poprange_web_field_open: function() {
    return Module['fieldOpen'] && Module['fieldOpen']() ? 1 : 0;
  },

  // What started the game: 0 a click or a key, 1 a finger, 2 a pad's button.
  poprange_web_started_by: function() {
    return { touch: 1, pad: 2 }[Module['startedBy']] || 0;
  },

  // The text screen's characters, rows on lines, for the page's readers; empty
  // while the game shows frames.
  poprange_web_text__deps: ['$poprangeChanged'],
  poprange_web_text: function(text, length) {
    var words = UTF8ToString(text, length);
    if (poprangeChanged('text', words) && Module['onText']) Module['onText'](words);
  },

  // The pointer is held to the picture (Pointer Lock): the mouse gives movement alone.
  poprange_web_pointer_locked: function() {
    return typeof document !== 'undefined' && document.pointerLockElement ? 1 : 0;
  },

  // The browser's first gamepad in its standard mapping, read as the pad's
  // axes and buttons (platform/pad_input.hpp's order): the sticks, the
  // triggers (buttons 6 and 7) from 0 to 1; A, B, X, Y, Back (8), Start
  // (9) and the d-pad (12 to 15). 0 when there is none.
  poprange_web_pad: function(axes, buttons) {
    var pads = typeof navigator !== 'undefined' && navigator.getGamepads ? navigator.getGamepads() : [];
    var pad = pads && pads[0];
    if (!pad || !pad.connected) return 0;
    var value = function(b) { return typeof b === 'object' ? b.value : b; };
    var pressed = function(b) { return typeof b === 'object' ? b.pressed : b == 1.0; };
    for (var a = 0; a < 4; ++a) HEAPF64[(axes >> 3) + a] = a < pad.axes.length ? pad.axes[a] : 0;
    var triggers = pad.buttons.length > 7;
    HEAPF64[(axes >> 3) + 4] = triggers ? value(pad.buttons[6]) : 0;
    HEAPF64[(axes >> 3) + 5] = triggers ? value(pad.buttons[7]) : 0;
    [0, 1, 2, 3, 8, 9, 12, 13, 14, 15].forEach(function(index, i) {
      HEAPU8[buttons + i] = index < pad.buttons.length && pressed(pad.buttons[index]) ? 1 : 0;
    });
    return 1;
  },

  // How a finger aims, as the page's choice says: 1 as a touchpad, 0 where it touches.
  poprange_web_touch_aim: function() {
    return Module['touchAim'] === 'touchpad' ? 1 : 0;
  },

  // The page is out of sight (another tab, a phone's screen off).
  poprange_web_hidden: function() {
    return typeof document !== 'undefined' && document.hidden ? 1 : 0;
  },

  // The run is over (it went on in the page's animation frames after main
  // returned): its status, for the page.
  poprange_web_ended: function(status) {
    if (Module['onEnded']) Module['onEnded'](status);
  },
});
