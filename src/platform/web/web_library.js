// The few things the browser port asks of the page, for --js-library. The page
// (web/app.js) gives Module.canvas, the element #screen that takes the
// pointer, and Module.audio once a gesture has allowed sound.
mergeInto(LibraryManager.library, {
  $poprangeWeb: {image: null, context: null, syncing: false, again: false},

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

  // Plays count mono samples made by the game at rate, once a gesture has
  // allowed the page its sound.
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

  // Writes the browser's copy of the user folder; one at a time, and one more
  // after it when asked meanwhile.
  poprange_web_sync__deps: ['$poprangeWeb'],
  poprange_web_sync: function() {
    var w = poprangeWeb;
    if (!Module['userFolderMounted']) return;
    if (w.syncing) {
      w.again = true;
      return;
    }
    w.syncing = true;
    FS.syncfs(false, function(error) {
      w.syncing = false;
      if (error) console.error('poprange: cannot keep the scores in this browser:', error);
      if (Module['onSynced']) Module['onSynced'](error);
      if (w.again) {
        w.again = false;
        _poprange_web_sync();
      }
    });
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
  poprange_web_notice: function(text, length, typing) {
    var words = UTF8ToString(text, length);
    if (Module['onNotice']) Module['onNotice'](words, typing !== 0);
    else document.title = words ? 'poprange \u2014 ' + words : 'poprange';
  },

  // The text screen's characters, rows on lines, for the page's readers; empty
  // while the game shows frames.
  poprange_web_text: function(text, length) {
    if (Module['onText']) Module['onText'](UTF8ToString(text, length));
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
