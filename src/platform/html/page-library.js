// The page library: the functions that read and write a document for the
// form engine, made once per document in an isolated world of its own, where
// nothing of the page's own scripts can reach it. Both the Qt page layer and
// the extension's content script run this very file: it defines only
// korvanePageLibrary, and each host calls it once per document and keeps the
// function it returns as a fixed property under a random key, so that each
// call sends only its arguments and the engine runs code it has already
// compiled.
//
// Element registries live in a map inside the library; a registry answers
// only to the token it was made with and to the document it was made for, so
// a navigated frame never receives what was meant for the one before. The
// reply travels as one JSON text, the rows of elements apart after a line
// break: converting a nest of arrays value by value between the engine's
// processes costs several times more. The build puts common-fields.js, the
// rules of the common fields, ahead of this file.
function korvanePageLibrary() {
'use strict';
const fields = korvaneCommonFields();
const own = Object.prototype.hasOwnProperty;
const getAttr = Element.prototype.getAttribute;
const rectOf = Element.prototype.getBoundingClientRect;
const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
const getValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get;
const getText = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent').get;
const click = HTMLElement.prototype.click;
const dispatch = EventTarget.prototype.dispatchEvent;
const byTag = Document.prototype.getElementsByTagName;
const slice = Array.prototype.slice;
const stringify = JSON.stringify;
const registries = new WeakMap();
const live = [];  // the registries, to report what our writes changed
function fail(text) { throw {korvane: text}; }
function message(e) {
  if (e !== null && typeof e === 'object' && own.call(e, 'korvane')) return e.korvane;
  try { return String(e); } catch (x) { return 'Error'; }
}
function frameWindow(path) {
  let w = window;
  for (let i = 0; i < path.length; ++i) {
    if (path[i] >= w.length) fail('The frame is no longer there.');
    w = w[path[i]];
  }
  return w;
}
function bind(path, token) {
  const w = frameWindow(path);
  const d = w.document;
  const r = registries.get(w);
  if (r && r.doc === d) return r.token;
  const fresh = {doc: d, token: token, colls: []};
  registries.set(w, fresh);
  live.push(fresh);
  return token;
}
function registry(path, token) {
  const w = frameWindow(path);
  const r = registries.get(w);
  if (!r || r.token !== token || r.doc !== w.document) fail('The page has changed since it was read.');
  return r;
}
function collection(o) {
  const c = registry(o.path, o.token).colls[o.cid];
  if (!c) fail('The page has changed since it was read.');
  return c;
}
// Whether a person can see an input and type into it: enabled, writable,
// at least 2 by 2 pixels, visible, not fully transparent, not placed above
// or left of the page, not clipped away by an overflowing ancestor, and in a
// frame that passes the same test. Per call, each ancestor's style is read
// once (the inputs of a form share theirs), and each window's scroll offset
// and style reader: reading them through the window object per input costs
// as much as the style itself.
let boxes, windows;
function intersect(a, b) {
  if (!a) return b;
  if (!b) return a;
  return {left: Math.max(a.left, b.left), top: Math.max(a.top, b.top),
          right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom)};
}
function large(r) { return r.right - r.left >= 2 && r.bottom - r.top >= 2; }
// The element an element is laid out in: its parent, or the host of the
// shadow root it is the top of.
function parentOf(el) {
  const parent = el.parentElement;
  if (parent) return parent;
  const node = el.parentNode;
  return node && node.nodeType === 11 ? node.host || null : null;
}
// A window's scroll offset, style reader and what its frame element does to
// it; null for a document that shows in no window.
function windowOf(doc) {
  const w = doc.defaultView;
  if (!w) return null;
  let f = windows.get(w);
  if (f) return f;
  f = {doc: doc, x: w.scrollX, y: w.scrollY, style: w.getComputedStyle, w: w, box: null};
  windows.set(w, f);
  const frame = w.frameElement;
  f.box = {hidden: frame ? !shownIn(frame, windowOf(frame.ownerDocument)) : false, clip: null};
  return f;
}
// What an ancestor does to what is inside it: hides it (transparent, a
// disabled fieldset, clipped to nothing) or clips it.
function box(el, f) {
  let b = boxes.get(el);
  if (b) return b;
  const style = f.style.call(f.w, el);
  const parent = parentOf(el);
  const outer = parent ? box(parent, f) : f.box;
  let clip = outer.clip;
  // Read apart: the shorthand costs a serialisation per ancestor.
  if (style.overflowX !== 'visible' || style.overflowY !== 'visible')
    clip = intersect(clip, rectOf.call(el));
  b = {hidden: outer.hidden || style.opacity === '0' || (clip !== null && !large(clip)) ||
               (el.localName === 'fieldset' && el.disabled),
       clip: clip};
  boxes.set(el, b);
  return b;
}
// `el` laid out in the window `f`.
function shownIn(el, f) {
  if (!f) return false;
  const r = rectOf.call(el);
  if (!large(r) || r.right + f.x <= 0 || r.bottom + f.y <= 0) return false;
  const style = f.style.call(f.w, el);
  if (style.visibility !== 'visible' || style.opacity === '0') return false;
  const parent = parentOf(el);
  const b = parent ? box(parent, f) : f.box;
  return !b.hidden && (b.clip === null || large(intersect(b.clip, r)));
}
// Asked of the inputs that a common field may go into: it reads styles and
// positions, so only when such an input is left empty. `f` is the window of
// the collection's document, where the page has left the input.
function shown(el, f) {
  try {
    const doc = el.ownerDocument;
    return !el.readOnly && !el.disabled && shownIn(el, f && f.doc === doc ? f : windowOf(doc));
  } catch (e) { return false; }
}
// What a person reads on an input, the texts in the order their words
// count: labels, name, id, placeholder; textsOf answers them one at a time
// (see fields.readWords), most inputs being decided by their labels. The
// labels are its `label for=` and an enclosing label without `for`, its
// aria-label and the elements its aria-labelledby names (else its title),
// their texts one after the other, blanks run together and cut at 200
// characters: the page writes them. The `for` labels of a
// document are gathered once per call: the browser's own `labels` list
// searches the whole document for each input once a value changed.
const byId = Document.prototype.getElementById;
const byIdInShadow = DocumentFragment.prototype.getElementById;
const rootOf = Node.prototype.getRootNode;
const closest = Element.prototype.closest;
let labelMaps;
function labelsFor(root) {
  let map = labelMaps.get(root);
  if (map) return map;
  map = new Map();
  map.enclosing = false;  // whether any label names no input, so may enclose one
  const list = root.nodeType === 9 ? byTag.call(root, 'label') : allOfFragment.call(root, 'label');
  for (let i = 0; i < list.length; ++i) {
    const target = getAttr.call(list[i], 'for');
    if (target === null) map.enclosing = true;
    if (target === null || target === '') continue;
    const known = map.get(target);
    if (known) known.push(list[i]); else map.set(target, [list[i]]);
  }
  labelMaps.set(root, map);
  return map;
}
function labelledBy(root, ids) {
  const find = root.nodeType === 9 ? byId : byIdInShadow;
  const out = [];
  const list = String(ids).split(/\s+/);
  for (let i = 0; i < list.length && i < 8; ++i) {
    const target = list[i] ? find.call(root, list[i]) : null;
    if (target) out.push(String(getText.call(target)));
  }
  return out.join(' ');
}
// Blanks that are more than one space: most labels have none to run together.
const blanks = /[^\S ]| {2}/;
function textsOf(el) {
  return function (i) {
    switch (i) {
      case 0: return labelOf(el);
      case 1: return String(el.name).slice(0, 200);
      case 2: return String(el.id).slice(0, 200);
      case 3: return placeholderOf(el);
      default: return undefined;
    }
  };
}
function labelOf(el) {
  const parts = [];
  const root = rootOf.call(el);
  const id = getAttr.call(el, 'id');
  const map = labelsFor(root);
  const labels = id ? map.get(id) : null;
  for (let i = 0; labels && i < labels.length && i < 4; ++i)
    parts.push(String(getText.call(labels[i])));
  const enclosing = map.enclosing ? closest.call(el, 'label') : null;
  if (enclosing && getAttr.call(enclosing, 'for') === null)
    parts.push(String(getText.call(enclosing)));
  const aria = getAttr.call(el, 'aria-label');
  if (aria !== null) parts.push(String(aria));
  const ids = getAttr.call(el, 'aria-labelledby');
  if (ids !== null) parts.push(labelledBy(root, ids));
  // A tooltip is the label of an input that has no other.
  const title = parts.length ? null : getAttr.call(el, 'title');
  if (title !== null) parts.push(String(title));
  const text = parts.join(' ');
  return (blanks.test(text) ? text.replace(/\s+/g, ' ') : text).trim().slice(0, 200);
}
function placeholderOf(el) {
  const placeholder = getAttr.call(el, 'placeholder');
  return placeholder === null ? '' : String(placeholder).slice(0, 200);
}
// Per call: inputs of one form mostly follow each other, so its action is
// read once.
let actionForm, formAction, rowsOut, changed, lost;
// Types that today's pages give the very fields we fill, read as "text".
const textLike = new Set(['email', 'tel', 'url', 'search', 'number']);
function typeOf(el) {
  const type = String(el.type);
  return textLike.has(type) ? 'text' : type;
}
// The vCard name the autocomplete attribute stands for, or ''.
function purposeOf(el) {
  const autocomplete = getAttr.call(el, 'autocomplete');
  return autocomplete === null ? '' : fields.declaredPurpose(autocomplete);
}
function props(el) {
  try {
    const form = el.form;
    const vcard = getAttr.call(el, 'vcard_name');
    if (form !== actionForm) {
      formAction = form ? getAttr.call(form, 'action') : null;
      actionForm = form;
    }
    const action = formAction;
    return [typeOf(el), String(el.id), String(el.name), String(getValue.call(el)),
            form ? '1' : '0', action === null ? '' : String(action),
            vcard === null ? '0' : '1', vcard === null ? '' : String(vcard), purposeOf(el)];
  } catch (e) { return [message(e)]; }
}
// The frames of a document, each bound; with `withInputs` each frame's
// inputs are read too and their rows follow the document's, so a walk over a
// page and its frames costs one call.
function frameList(path, firstToken, withInputs) {
  const n = frameWindow(path).length;
  const out = [];
  for (let i = 0; i < n; ++i) {
    try {
      const framePath = path.concat([i]);
      const token = bind(framePath, firstToken + i);
      const entry = [1, token, String(frameWindow(framePath).location.href)];
      if (withInputs) {
        const c = newCollection(registry(framePath, token));
        entry.push(c.id);
        rowsOut[i + 1] = rows(c);
      }
      out[i] = entry;
    } catch (e) {
      out[i] = [0, message(e)];
      if (withInputs) rowsOut[i + 1] = null;
    }
  }
  return out;
}
// A BUTTON element read as an input: its caption, blanks run together,
// stands where an input has its value. It is never written to.
function buttonProps(el) {
  try {
    const form = el.form;
    const action = form ? getAttr.call(form, 'action') : null;
    return [String(el.type), String(el.id), String(el.name),
            String(getText.call(el)).replace(/\s+/g, ' '),
            form ? '1' : '0', action === null ? '' : String(action), '0', '', ''];
  } catch (e) { return [message(e)]; }
}
function rows(c) {
  const out = [];
  for (let i = 0; i < c.els.length; ++i) {
    out[i] = c.buttons ? buttonProps(c.els[i]) : props(c.els[i]);
    c.known[i] = !c.buttons && out[i].length > 3 ? out[i][3] : null;
  }
  return out;
}
const bubbling = Object.freeze({bubbles: true});
// The events of typing, made by the element's document's own window.
function write(el, value, EventOfDocument) {
  setValue.call(el, value);
  dispatch.call(el, new EventOfDocument('input', bubbling));
  dispatch.call(el, new EventOfDocument('change', bubbling));
}
// The INPUT elements of a document in document order, those inside open
// shadow roots at their host's place; closed shadow roots stay closed. A
// document without a shadow root costs one query more than the plain list,
// a static list the page cannot change.
const shadowOf = Object.getOwnPropertyDescriptor(Element.prototype, 'shadowRoot').get;
const allOfDocument = Document.prototype.querySelectorAll;
const allOfFragment = DocumentFragment.prototype.querySelectorAll;
const htmlSpace = 'http://www.w3.org/1999/xhtml';
// Only custom elements and a few containers (div, span, p, section, ...)
// can host a shadow root: the engine's own selector leaves out the common
// elements that never can, so a page of many inputs is searched quickly.
const mayHost = ':not(input,label,option,optgroup,select,textarea,button,form,fieldset,legend,img,' +
                'a,li,ul,ol,dl,dt,dd,table,caption,tbody,thead,tfoot,tr,td,th,br,hr,script,style,' +
                'link,meta,head,title,html,iframe,template,noscript,b,i,em,strong,small,svg,path)';
function hostsIn(doc) {
  const all = allOfDocument.call(doc, mayHost);
  for (let i = 0; i < all.length; ++i) if (shadowOf.call(all[i])) return true;
  return false;
}
function inputsUnder(all, out, depth) {
  for (let i = 0; i < all.length; ++i) {
    const el = all[i];
    if (el.localName === 'input' && el.namespaceURI === htmlSpace) out.push(el);
    const shadow = shadowOf.call(el);
    if (shadow && depth < 32) inputsUnder(allOfFragment.call(shadow, '*'), out, depth + 1);
  }
  return out;
}
function inputsOf(doc) {
  if (!hostsIn(doc)) return allOfDocument.call(doc, 'input');
  return inputsUnder(allOfDocument.call(doc, '*'), [], 0);
}
function newCollection(r) {
  const c = {els: inputsOf(r.doc), known: [], id: r.colls.length};
  r.colls.push(c);
  return c;
}
// A new collection of the document's inputs with their rows, and its frames;
// the top document's frames come with their inputs.
function readInputs(o, r) {
  const c = newCollection(r);
  rowsOut = [rows(c)];
  return [c.id, frameList(o.path, o.firstToken, o.path.length === 0)];
}
// g: [path, token, cid, [index, value, index, value, ...]]. A write that
// cannot reach its element because the document was replaced counts as lost;
// an element that refuses its value is skipped.
function writeGroup(g) {
  const items = g[3];
  let c, EventOfDocument;
  try {
    c = collection({path: g[0], token: g[1], cid: g[2]});
    EventOfDocument = (registry(g[0], g[1]).doc.defaultView || window).Event;
  } catch (e) { lost += items.length / 2; return 0; }
  let wrote = 0;
  for (let i = 0; i + 1 < items.length; i += 2) {
    try {
      write(c.els[items[i]], items[i + 1], EventOfDocument);
      c.known[items[i]] = items[i + 1];
      ++wrote;
    } catch (e) {}
  }
  return wrote;
}
// Values that differ from what C++ was last told: what the page's own
// script did in reaction to our writes, or a value an element refused.
function reportChanges() {
  for (let k = live.length - 1; k >= 0; --k) {
    const r = live[k];
    if (!r.doc.defaultView) { live.splice(k, 1); continue; }
    for (let cid = 0; cid < r.colls.length; ++cid) {
      const c = r.colls[cid];
      if (!c) continue;
      const items = [];
      for (let i = 0; i < c.els.length; ++i) {
        if (c.known[i] === null) continue;
        let v;
        try { v = String(getValue.call(c.els[i])); } catch (e) { continue; }
        if (v !== c.known[i]) { items.push(i, v); c.known[i] = v; }
      }
      if (items.length) changed.push([r.token, cid, items]);
    }
  }
}
// What an empty input may take by its attributes alone (a choice of
// fields.chooseByAttributes, or the password for a password input), or null.
function commonChoice(el, values) {
  const type = typeOf(el);
  if (type !== 'text' && type !== 'password' || String(getValue.call(el)) !== '') return null;
  const vcard = getAttr.call(el, 'vcard_name');
  const purpose = vcard === null ? purposeOf(el) : String(vcard);
  if (type === 'password') {
    const takes = values[fields.PASSWORD] !== '' && fields.takesPassword(purpose);
    return takes ? {row: fields.PASSWORD, part: 0} : null;
  }
  const choice = fields.chooseByAttributes(String(el.name), String(el.id), purpose);
  return choice && (choice.byWords || values[choice.row] !== '') ? choice : null;
}
// The value of the field the input takes, or null: its words read where the
// choice needs them.
function commonValue(el, choice, values) {
  const words = fields.needsWords(choice) ? fields.readWords(textsOf(el)) : null;
  const field = fields.choose(choice, words, Number(el.maxLength));
  if (!field || values[field.row] === '') return null;
  if (!field.part) return values[field.row];
  const size = getAttr.call(el, 'size');
  return fields.expirationPart(values[field.row], field.part, Number(el.maxLength),
                               size === null ? -1 : parseInt(size, 10) || -1, placeholderOf(el));
}
// Puts the user's common fields (o.values: the 17 values by row, '' where
// none is stored) into the collection's empty inputs that a person can see
// and type into, all in this call: the choices by attributes first, then
// the labels of the inputs whose words count, then the layout reads for
// those left, then the writes. Answers how many inputs were written.
function fillCommonFields(c, o) {
  const values = o.values;
  if (!Array.isArray(values) || values.length !== 17 || !values.every((v) => typeof v === 'string'))
    fail('The common fields are malformed.');
  labelMaps = new Map();
  const wanted = [];
  for (let i = 0; i < c.els.length; ++i) {
    try {
      const choice = commonChoice(c.els[i], values);
      const value = choice ? commonValue(c.els[i], choice, values) : null;
      if (value) wanted.push(i, value);
    } catch (e) {}
  }
  boxes = new Map();
  windows = new Map();
  let f = null;
  let EventOfDocument = window.Event;
  try {
    const doc = registry(o.path, o.token).doc;
    f = windowOf(doc);
    if (doc.defaultView) EventOfDocument = doc.defaultView.Event;
  } catch (e) {}
  const shownOnes = [];
  for (let k = 0; k < wanted.length; k += 2) if (shown(c.els[wanted[k]], f)) shownOnes.push(k);
  let wrote = 0;
  for (const k of shownOnes) {
    const el = c.els[wanted[k]];
    try {
      // The page's script may have filled it in reaction to a write before.
      if (String(getValue.call(el)) !== '') continue;
      write(el, wanted[k + 1], EventOfDocument);
      ++wrote;
    } catch (e) {}
  }
  if (wrote > 0) reportChanges();
  return wrote;
}
const ops = {
  flush: function () { return null; },
  // The top document bound, with its address, inputs and frames: what a walk
  // over the page reads first.
  bind: function (o) {
    const token = bind(o.path, o.token);
    const found = readInputs(o, registry(o.path, token));
    return [token, String(frameWindow(o.path).location.href), found[0], found[1]];
  },
  check: function (o) { registry(o.path, o.token); return frameWindow(o.path).location.origin; },
  url: function (o) { registry(o.path, o.token); return frameWindow(o.path).location.href; },
  // Read in this world, the page cannot redefine it. A document that may
  // not have cookies (a data: page) refuses with a SecurityError: it has none.
  cookie: function (o) {
    const d = registry(o.path, o.token).doc;
    try { return String(d.cookie); }
    catch (e) { if (e instanceof DOMException && e.name === 'SecurityError') return ''; throw e; }
  },
  inputs: function (o) { return readInputs(o, registry(o.path, o.token)); },
  refresh: function (o) { rowsOut = [rows(collection(o))]; return null; },
  // A new collection of the document's BUTTON elements, with their rows.
  buttons: function (o) {
    const r = registry(o.path, o.token);
    const c = {els: slice.call(byTag.call(r.doc, 'button')), known: [], id: r.colls.length,
               buttons: true};
    r.colls.push(c);
    rowsOut = [rows(c)];
    return c.id;
  },
  common: function (o) { return fillCommonFields(collection(o), o); },
  frames: function (o) {
    registry(o.path, o.token);
    return frameList(o.path, o.firstToken, false);
  },
  click: function (o) { click.call(collection(o).els[o.index]); return null; },
};
return function (a) {
  actionForm = undefined;
  formAction = null;
  rowsOut = null;
  changed = [];
  lost = 0;
  let wrote = 0;
  for (let i = 0; i < a.writes.length; ++i) wrote += writeGroup(a.writes[i]);
  if (wrote > 0) reportChanges();
  for (let i = 0; i < a.releases.length; ++i) {
    const r = a.releases[i];
    try { registry(r[0], r[1]).colls[r[2]] = null; } catch (e) {}
  }
  let reply;
  try { reply = {wrote: wrote, lost: lost, changed: changed, ok: ops[a.op](a)}; }
  catch (e) { reply = {wrote: wrote, lost: lost, changed: changed, err: message(e)}; }
  const text = stringify(reply);
  return rowsOut === null ? text : text + '\n' + stringify(rowsOut);
};
}
