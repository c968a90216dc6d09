// Ends the session behind `api` and closes the window. A browser tab that no script opened stays
// open; the session is over all the same, and the page says that the tab can go.
async function closePage(api) {
  try {
    await fetch(api + '/close?explicit=1', {method: 'POST'});
  } catch (e) {
    // The window closes whether or not the session heard about it.
  }
  window.close();
  setTimeout(() => {
    if (window.closed) return;
    document.getElementById('formView').hidden = true;
    document.getElementById('closeNote').hidden = false;
  }, 300);
}
