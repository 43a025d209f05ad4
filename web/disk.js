// A page opened from the disk: browsers load none of its modules from
// there, so this plain script says in words what to do instead.
'use strict';

(function () {
  if (location.protocol !== 'file:') return;
  const text = 'This page was opened from the disk, and browsers run its game only when a web server hands it over. ' +
    'Serve this folder and open the address it prints, for example:';
  const command = 'python3 -m http.server 8000';
  const box = document.getElementById('loading');
  box.hidden = false;
  box.classList.add('problem');
  const what = document.getElementById('loading-what');
  what.textContent = text + '\n';
  const code = document.createElement('code');
  code.textContent = command;
  what.append(code);
  document.getElementById('status').textContent = text + ' ' + command;
})();
