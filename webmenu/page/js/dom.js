// Building the page's elements. Every text goes in as a text node or an attribute value, never
// as markup, so a level name or a server's message can never become part of the page.

export function h(tag, props = {}, ...children) {
  const el = document.createElement(tag);
  for (const [key, value] of Object.entries(props ?? {})) {
    if (value === undefined || value === null || value === false) continue;
    if (key === 'class') el.className = value;
    else if (key === 'text') el.textContent = String(value);
    else if (key === 'on') for (const [ev, fn] of Object.entries(value)) el.addEventListener(ev, fn);
    else if (key === 'style') Object.assign(el.style, value);
    else if (key === 'dataset') Object.assign(el.dataset, value);
    else if (key in el && typeof value !== 'string') el[key] = value;
    else el.setAttribute(key, value === true ? '' : String(value));
  }
  append(el, children);
  return el;
}

function append(el, children) {
  for (const c of children) {
    if (c === null || c === undefined || c === false) continue;
    if (Array.isArray(c)) append(el, c);
    else if (c instanceof Node) el.appendChild(c);
    else el.appendChild(document.createTextNode(String(c)));
  }
}

// A menu button: id names it for the keyboard, the gamepad and the page's own tour.
export function button(id, label, onClick, extra = {}) {
  return h('button', {class: `btn ${extra.class ?? ''}`, 'data-id': id, type: 'button', on: {click: onClick}, title: extra.title, disabled: extra.disabled},
           extra.icon ? h('span', {class: 'icon', text: extra.icon}) : null, h('span', {class: 'label', text: label}));
}

export function clear(el) {
  while (el.firstChild) el.removeChild(el.firstChild);
}
