// The bar page as the extension's popup: the page's buttons ask for their
// command with window.external.NAME() in an inline handler, which an
// extension's page may not run. Each handler's command name is read (never
// run) and the button asks the background for that command instead. The
// popup opened as a tab acts on the tab named by ?tab=<id>.
'use strict';
(() => {
  const api = globalThis.browser ?? globalThis.chrome;
  const status = document.getElementById('status');
  const tabText = new URLSearchParams(location.search).get('tab');
  const tabId = tabText !== null && /^[0-9]+$/.test(tabText) ? Number(tabText) : undefined;
  // While this port is open the background keeps a host started for our
  // next command.
  api.runtime.connect({name: 'popup'});

  function show(text) {
    if (status) status.textContent = text;
  }

  async function ask(name) {
    show('');
    try {
      const answer = await api.runtime.sendMessage({kind: 'command', name: name, tabId: tabId});
      if (answer && answer.error) show(answer.error);
    } catch (e) {
      show(String(e));
    }
  }

  for (const button of document.querySelectorAll('button[onclick]')) {
    const name = /^\s*window\.external\.([A-Za-z]+)\(\)\s*;?\s*$/.exec(
        button.getAttribute('onclick'));
    button.removeAttribute('onclick');
    if (name) button.addEventListener('click', () => ask(name[1].toUpperCase()));
  }

  api.runtime.onMessage.addListener((message, sender) => {
    if (sender.id !== api.runtime.id || message === null || typeof message !== 'object') return;
    if (message.kind === 'status') show(String(message.text));
    if (message.kind === 'done' && message.error) show(String(message.error));
  });
})();
