// Runs before the game's module starts (emitted at the top of denim.js): the page's query
// becomes the game's options, the player's data folder is loaded from the browser's storage,
// a script and the ad settings are fetched into the page's file system, and window.denim
// gives tests and tools the run's state. index.html has fetched and checked denim.data.
(function () {
  'use strict';
  const denim = (window.denim = window.denim || {});
  denim.frames = [];
  denim.firstFrameAt = undefined;
  denim.saves = 0;
  denim.status = denim.status || '';
  denim.done = false;
  denim.exitStatus = undefined;
  denim.mainAt = undefined;

  const kTrace = '/run/trace.jsonl';
  const options = denimOptions(location.search);
  const headless = options.script !== null;
  const kScript = '/run/script.txt';
  const kMaxFrames = 1000000;

  // The one failure line of the page; the first one stays.
  function fail(line) {
    if (denim.status) return;
    denim.status = line;
    console.error('denim: ' + line);
    const el = document.getElementById('status');
    if (el) {
      el.textContent = line;
      el.hidden = false;
    }
  }
  denim.fail = fail;

  Module.arguments = options.args;
  Module.canvas = document.getElementById('canvas');
  Module.print = text => console.log(text);
  Module.printErr = text => console.warn(text);
  Module.denimHeadless = headless;
  Module.onAbort = what => fail('the game stopped: ' + what);
  // A browser starts sound only in answer to the player: a touch counts once the finger lifts
  // (a touchstart does not), a mouse or key when pressed.
  function resumeSound() {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (const ctx of Object.values(AL.contexts)) {
      if (ctx && ctx.audioCtx && ctx.audioCtx.state === 'suspended') ctx.audioCtx.resume();
    }
  }
  for (const type of ['touchend', 'mousedown', 'keydown', 'pointerup']) {
    window.addEventListener(type, resumeSound, {capture: true, passive: true});
  }

  // The end of main unwinds the page's stack with this; it is no error.
  window.addEventListener('unhandledrejection', e => {
    if (e.reason && e.reason.name === 'ExitStatus') e.preventDefault();
  });
  Module.onExit = status => {
    denim.exitStatus = status;
    denim.done = true;
    if (status !== 0) fail('The game stopped (exit status ' + status + '); the console says why.');
  };
  // When main starts: what comes before the first frame is the game's own start-up.
  Module.onRuntimeInitialized = () => {
    denim.mainAt = performance.now();
  };
  Module.denimPresented = () => {
    const now = performance.now();
    if (denim.firstFrameAt === undefined) denim.firstFrameAt = now;
    if (denim.frames.length < kMaxFrames) denim.frames.push(now);
  };
  // index.html fetched and checked it.
  if (window.denimData) {
    Module.getPreloadedPackage = () => {
      const data = window.denimData;
      window.denimData = undefined;
      return data;
    };
  }

  denim.trace = () => {
    try {
      return FS.readFile(kTrace, {encoding: 'utf8'});
    } catch (e) {
      return '';
    }
  };
  denim.readFile = path => {
    const bytes = FS.readFile(path);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };

  // The data folder to the browser's storage, one sync at a time; a save made while one runs
  // is taken by the next. IDBFS writes a sync in one transaction.
  let syncing = false;
  let again = false;
  let storageSaid = false;
  function keepData() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, err => {
      syncing = false;
      if (err) {
        if (!storageSaid) console.warn('denim: the browser refused to keep the progress (' +
                                       (err.message || err.name || err) + '); playing on');
        storageSaid = true;
      } else {
        denim.saves++;
      }
      if (again) {
        again = false;
        keepData();
      }
    });
  }
  Module.denimKeepData = keepData;

  // A shared photo: the browser's share sheet with the file where it takes files, else a
  // download. A scripted run has no player to answer either.
  Module.denimOffer = (path, subject, text, url) => {
    if (headless) return;
    let file;
    try {
      const bytes = FS.readFile(path);
      const name = path.substring(path.lastIndexOf('/') + 1);
      file = new File([bytes], name, {type: 'image/png'});
    } catch (e) {
      console.warn('denim: cannot offer the photo: ' + e);
      return;
    }
    const data = {files: [file], title: subject, text: text + (url ? ' ' + url : '')};
    if (navigator.canShare && navigator.canShare(data)) {
      navigator.share(data).catch(e => console.log('denim: not shared (' + e.name + ')'));
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = file.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  };

  async function fetchInto(url, path, optional) {
    const r = await fetch(url, {cache: 'no-store'});
    if (!r.ok) {
      if (optional && r.status === 404) return false;
      throw new Error(url + ': HTTP ' + r.status);
    }
    FS.writeFile(path, new Uint8Array(await r.arrayBuffer()));
    return true;
  }

  function loadStorage() {
    return new Promise(resolve => {
      FS.syncfs(true, err => {
        if (err) {
          fail('This browser refuses the game its storage (' + (err.message || err.name || err) +
               '): progress will not be kept. Tap to play on.');
        }
        resolve();
      });
    });
  }

  // The ad settings are the deployment's: ads.json served beside the page, never in its
  // source. Without one, the game has no ad settings.
  async function loadAdSettings() {
    const path = '/data/ads.json';
    if (await fetchInto('ads.json', path, true)) return;
    try {
      FS.unlink(path);
    } catch (e) {
      // none was there
    }
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    for (const dir of ['/data', '/run', '/pictures', '/cache']) {
      try {
        FS.mkdir(dir);
      } catch (e) {
        // the packed data made it already
      }
    }
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('denim-page');
    (async () => {
      try {
        await loadStorage();
        // The game writes only into folders no one else may write to.
        for (const dir of ['/data', '/run', '/cache']) FS.chmod(dir, 0o700);
        FS.chmod('/pictures', 0o755);
        await loadAdSettings();
        if (headless) await fetchInto(new URL(options.script, location.href).href, kScript);
      } catch (e) {
        fail('the game could not load: ' + e.message);
        return;
      }
      removeRunDependency('denim-page');
    })();
  });
})();
