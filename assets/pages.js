// The session's key, from the page's own address. Every request to the session carries it: a
// fetch in its X-Tessarine-Key header, a beacon (which cannot set one) in its address. A session
// without a key (a port file's) gets the requests as they are.
{
  const key = new URLSearchParams(location.search).get('key');
  if (key) {
    const send = window.fetch.bind(window);
    window.fetch = (url, options = {}) =>
      send(url, {...options, headers: {...options.headers, 'X-Tessarine-Key': key}});
    const beacon = navigator.sendBeacon.bind(navigator);
    navigator.sendBeacon = (url, data) =>
      beacon(url + (url.includes('?') ? '&' : '?') + 'key=' + encodeURIComponent(key), data);
  }
}

// Ends the session behind `api` and closes the window. A browser tab that no script opened stays
// open; the session is over all the same, and the page says that the tab can go, the focus on that
// note.
async function closePage(api) {
  try {
    await fetch(api + '/close?explicit=1', {method: 'POST'});
  } catch (e) {
    // The window closes whether or not the session heard about it.
  }
  window.close();
  setTimeout(() => {
    if (window.closed) return;
    const note = document.getElementById('closeNote');
    document.getElementById('formView').hidden = true;
    note.hidden = false;
    note.focus();
  }, 300);
}

// Keeps the session behind `api` going: a heartbeat every 2 s. A hidden page says so, at once and
// in each heartbeat: a browser wakes the timers of a page hidden for some minutes only about once a
// minute, and the session then waits that long for the next one.
function startHeartbeat(api) {
  const beat = () => fetch(api + '/heartbeat' + (document.hidden ? '?hidden=1' : ''), {cache: 'no-store'}).catch(() => {});
  setInterval(beat, 2000);
  document.addEventListener('visibilitychange', beat);
}

// A page whose texts need more height than the window has (a long language, a large text size)
// closes up its spacing, the class `tight` on the root, rather than scroll; the full spacing comes
// back as soon as it fits again. The blocks watched keep their own size whichever the spacing, so
// the check runs once for each change of a text or of the window.
function fitToWindow() {
  const root = document.documentElement;
  const fit = () => {
    root.classList.remove('tight');
    if (root.scrollHeight > innerHeight) root.classList.add('tight');
  };
  const watcher = new ResizeObserver(fit);
  for (const block of document.querySelectorAll('.head, .card, .foot, #closeNote')) watcher.observe(block);
  addEventListener('resize', fit);
}
fitToWindow();
