// The host tests' page: answers the game and reports what reached it.
function post(o) {
  window.webkit.messageHandlers.vzd.postMessage(typeof o === 'string' ? o : JSON.stringify(o));
}
function vzdReply(o) { post({cmd: 'log', args: {text: 'reply:' + JSON.stringify(o)}}); }
function vzdEvent(o) { post({cmd: 'log', args: {text: 'event:' + JSON.stringify(o)}}); }
function checkScheme(paths) {
  paths.forEach(function (p) {
    var x = new XMLHttpRequest();
    x.open('GET', 'vzd://app' + p);
    x.onloadend = function () {
      post({cmd: 'scheme', args: {path: p, status: x.status, type: x.getResponseHeader('Content-Type'),
                                  length: (x.responseText || '').length}});
    };
    x.send();
  });
}
window.addEventListener('message', function (e) {
  if (typeof e.data === 'string') post({cmd: 'iframe', args: {text: e.data}});
});
window.addEventListener('load', function () {
  window.webkit.messageHandlers.vzd.postMessage(5);
  window.webkit.messageHandlers.vzd.postMessage({cmd: 'object'});
  post('{}');
  post({cmd: 'hello', id: 1});
  post({cmd: 'second', id: 2});
});
// A spinning block that repaints the page on every animation frame (the benchmark's load).
function startSpinner() {
  var s = document.createElement('div');
  s.style.cssText = 'position:absolute;left:150px;top:150px;width:40px;height:40px;background:#08f';
  document.body.appendChild(s);
  var a = 0;
  (function step() { a += 3; s.style.transform = 'rotate(' + a + 'deg)'; requestAnimationFrame(step); })();
}
// Keys beyond typed characters (Enter, Escape, Backspace, the arrows) as they reach the page,
// and keys held with Control named with their modifiers ("Control+z", "Control+Shift+Z").
window.addEventListener('keydown', function (e) {
  if (e.ctrlKey) post({cmd: 'key', args: {key: 'Control+' + (e.shiftKey ? 'Shift+' : '') + e.key}});
  else if (e.key.length > 1) post({cmd: 'key', args: {key: e.key}});
});
// The mouse and the wheel as they reach the page: the pad reports its presses (with the button),
// its drags (moves with buttons held, naming them) and releases; the wheel anywhere but over the
// list its direction and whether Control was held. Every page-drawn pop-up stays inside the page: no context menu.
window.addEventListener('load', function () {
  var pad = document.getElementById('pad');
  pad.addEventListener('mousedown', function (e) {
    post({cmd: 'mouse', args: {what: 'down', button: e.button, buttons: e.buttons}});
  });
  pad.addEventListener('mousemove', function (e) {
    if (e.buttons) post({cmd: 'mouse', args: {what: 'drag', buttons: e.buttons, x: e.offsetX}});
  });
  pad.addEventListener('mouseup', function (e) { post({cmd: 'mouse', args: {what: 'up', button: e.button}}); });
  pad.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  window.addEventListener('wheel', function (e) {
    if (document.getElementById('list').contains(e.target)) return;
    e.preventDefault();
    post({cmd: 'wheel', args: {down: e.deltaY > 0, ctrl: e.ctrlKey}});
  }, {passive: false});
});
function reportSize() { post({cmd: 'size', args: {w: window.innerWidth, h: window.innerHeight}}); }
function reportField() { post({cmd: 'field', args: {text: document.getElementById('field').value}}); }
function reportScroll() { post({cmd: 'scrolled', args: {top: document.getElementById('list').scrollTop}}); }
