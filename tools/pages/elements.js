// What the stand-in's rendered pages share: the class names of CSS modules, "<meaning>--<hash>"
// with the hash fixed by the page's seed and the meaning, and elements made with them.
window.standInElements = function (seed) {
  'use strict';

  function cls(meaning) {
    var h = 5381;
    var text = seed + '/' + meaning;
    for (var i = 0; i < text.length; ++i) h = ((h * 33) ^ text.charCodeAt(i)) >>> 0;
    return meaning + '--' + h.toString(36).slice(0, 5);
  }

  // An element of the tag with the class of the meaning (none when empty), its children (texts
  // or elements) and attributes.
  function el(tag, meaning, children, attributes) {
    var node = document.createElement(tag);
    if (meaning) node.className = cls(meaning);
    for (var name in attributes || {}) node.setAttribute(name, attributes[name]);
    (children || []).forEach(function (child) {
      node.appendChild(typeof child === 'string' ? document.createTextNode(child) : child);
    });
    return node;
  }

  return {cls: cls, el: el};
};
