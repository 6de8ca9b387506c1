// Puts a small badge with the coupon and the commission on every item card of a Taobao or Tmall
// search or shop page, one per card, also on cards the page adds or renders again later. Runs in
// the browser's own world of the page: the page sees the badges in its document, but neither
// this script's variables nor its listeners. The browser runs this expression with its data:
//   data.token                      goes with every message, so that the browser tells this
//                                   script's messages from the page's
//   data.reportPrompt, actionPrompt the engine's prompt texts for a report and a user's action
//   data.pendingText, pendingTip    what a badge says until its answer comes
// It reports the cards ({t, cards: [[id, price, visible, title], …]}) whenever they or what is in
// view change, and draws what the browser hands back through
// window.__pelloraListBadges.show([{id, look, text, tip}, …]) (look "done" or "failed").
// A click on a badge asks the browser to open the item's link ({t, act: "open", id}), a right
// click to copy its promotion text ("copy"); neither reaches the card. stop() takes every badge
// away.
(function (data) {
  'use strict';

  // The item cards, by the meaningful part of their hashed class names.
  var CARDS = [
    // Search, 2023-24: each result an <a> card.
    '[class*="Card--doubleCardWrapper--"]',
    // Search, 2025: <a> cards with id="item_id_<id>".
    '[class*="doubleCardWrapperAdapt--"]',
    // Shops, older: a dl per item, with its id.
    '.J_TItems dl.item[data-id]',
    // Shops, today.
    '[class*="ProductShelf"] [class*="cardContainer"]'
  ].join(',');
  var ITEM_HOST = /(^|\.)(item\.taobao\.com|detail\.tmall\.com|detail\.tmall\.hk)$/;
  var ID = /^\d{1,18}$/;
  var BADGE_CLASS = 'pellora-list-badge';
  var STATE = '__pelloraListBadges';
  // Reports wait this long for more changes, so that a page rendering many cards sends one.
  var REPORT_DELAY_MS = 50;
  var MAX_CARDS = 1000;
  var MAX_TITLE = 120;
  var LOOKS = {
    pending: 'background:rgba(60,60,60,.72);',
    done: 'background:#ff5000;',
    failed: 'background:rgba(110,110,110,.88);'
  };
  var BADGE_STYLE = 'all:initial;position:absolute;left:6px;top:6px;z-index:2147483000;' +
      'box-sizing:border-box;max-width:calc(100% - 12px);overflow:hidden;text-overflow:ellipsis;' +
      'padding:2px 7px;border-radius:4px;color:#fff;font:bold 12px/18px sans-serif;' +
      'white-space:nowrap;cursor:pointer;box-shadow:0 1px 3px rgba(0,0,0,.25);';

  if (window[STATE]) window[STATE].stop();

  var answers = {};        // item id -> {look, text, tip}
  var ours = new WeakSet(); // the badges this run made (a page's copy of one is not one)
  var lastReport = '';
  var reportTimer = 0;
  var stopped = false;

  function idOfLink(href) {
    var url;
    try {
      url = new URL(href, location.href);
    } catch (e) {
      return null;
    }
    if (!/^https?:$/.test(url.protocol) || !ITEM_HOST.test(url.hostname)) return null;
    var id = url.searchParams.get('id');
    return id && ID.test(id) ? id : null;
  }

  // An <a> card is what its link says (an ad leads elsewhere and has none); other cards carry
  // their id, or link to their item inside.
  function itemIdOf(card) {
    if (card.matches('a[href]')) return idOfLink(card.getAttribute('href'));
    var own = /^item_id_(\d{1,18})$/.exec(card.id || '');
    if (own) return own[1];
    var dataId = card.getAttribute('data-id');
    if (dataId && ID.test(dataId)) return dataId;
    var links = card.querySelectorAll('a[href]');
    for (var i = 0; i < links.length; ++i) {
      var id = idOfLink(links[i].getAttribute('href'));
      if (id) return id;
    }
    return null;
  }

  function numberIn(text) {
    var found = /\d+(?:\.\d+)?/.exec(String(text).replace(/[,\s]/g, ''));
    return found ? found[0] : null;
  }

  // The price the card shows: split into its whole and its fraction, or in the innermost
  // element whose class speaks of a price.
  function priceOf(card) {
    var whole = card.querySelector('[class*="priceInt"]');
    if (whole) {
      var fraction = card.querySelector('[class*="priceFloat"]');
      return numberIn(whole.textContent + (fraction ? fraction.textContent : ''));
    }
    var candidates = card.querySelectorAll('[class*="price" i]');
    for (var i = 0; i < candidates.length; ++i) {
      if (candidates[i].querySelector('[class*="price" i]')) continue;
      var price = numberIn(candidates[i].textContent);
      if (price) return price;
    }
    return null;
  }

  function titleOf(card) {
    var title = card.querySelector('[class*="title--"], .item-name, [class*="title" i]');
    var text = title ? title.textContent.replace(/\s+/g, ' ').trim() : '';
    return text.slice(0, MAX_TITLE);
  }

  function inView(card) {
    var r = card.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.bottom > 0 && r.right > 0 &&
        r.top < window.innerHeight && r.left < window.innerWidth;
  }

  // The outermost matches: a card inside a card is part of it.
  function cards() {
    var found = document.querySelectorAll(CARDS);
    var outer = [];
    for (var i = 0; i < found.length && outer.length < MAX_CARDS; ++i) {
      var parent = found[i].parentElement;
      if (!parent || !parent.closest(CARDS)) outer.push(found[i]);
    }
    return outer;
  }

  function ask(prompt, message) {
    message.t = data.token;
    window.prompt(prompt, JSON.stringify(message));
  }

  function onBadge(event, action) {
    // Neither the card's link nor the page's own handlers get it.
    event.preventDefault();
    event.stopPropagation();
    if (action && event.isTrusted) {
      ask(data.actionPrompt, {act: action, id: event.currentTarget.getAttribute('data-item')});
    }
  }

  function makeBadge() {
    var badge = document.createElement('span');
    badge.className = BADGE_CLASS;
    badge.addEventListener('click', function (e) { onBadge(e, 'open'); }, true);
    badge.addEventListener('contextmenu', function (e) { onBadge(e, 'copy'); }, true);
    ['auxclick', 'mousedown', 'mouseup', 'pointerdown', 'pointerup', 'dblclick'].forEach(
        function (type) {
          badge.addEventListener(type, function (e) { onBadge(e, null); }, true);
        });
    ours.add(badge);
    return badge;
  }

  function draw(badge, id) {
    var answer = answers[id] || {look: 'pending', text: data.pendingText, tip: data.pendingTip};
    if (badge.getAttribute('data-item') === id && badge.getAttribute('data-look') === answer.look &&
        badge.textContent === answer.text) {
      return;
    }
    badge.setAttribute('data-item', id);
    badge.setAttribute('data-look', answer.look);
    badge.setAttribute('style', BADGE_STYLE + (LOOKS[answer.look] || LOOKS.pending));
    badge.title = answer.tip;
    badge.textContent = answer.text;
  }

  // Every card with an item id has exactly one badge of this run's, showing its item; every
  // other badge goes.
  function place(list) {
    var keep = new Set();
    list.forEach(function (card) {
      var id = itemIdOf(card);
      if (!id) return;
      var badge = null;
      var inside = card.getElementsByClassName(BADGE_CLASS);
      for (var i = 0; i < inside.length && !badge; ++i) {
        if (ours.has(inside[i]) && inside[i].parentElement === card) badge = inside[i];
      }
      if (!badge) {
        badge = makeBadge();
        if (getComputedStyle(card).position === 'static') card.style.position = 'relative';
        card.appendChild(badge);
      }
      keep.add(badge);
      draw(badge, id);
    });
    var all = document.getElementsByClassName(BADGE_CLASS);
    for (var i = all.length - 1; i >= 0; --i) {
      if (!keep.has(all[i])) all[i].remove();
    }
  }

  function report(list) {
    var seen = {};
    var entries = [];
    list.forEach(function (card) {
      var id = itemIdOf(card);
      if (!id) return;
      var visible = inView(card) ? 1 : 0;
      if (seen[id] !== undefined) {
        entries[seen[id]][2] |= visible;
        return;
      }
      seen[id] = entries.length;
      entries.push([id, priceOf(card), visible, titleOf(card)]);
    });
    var text = JSON.stringify(entries);
    if (text === lastReport) return;
    lastReport = text;
    ask(data.reportPrompt, {cards: entries});
  }

  function reportSoon() {
    if (reportTimer || stopped) return;
    reportTimer = setTimeout(function () {
      reportTimer = 0;
      if (!stopped) report(cards());
    }, REPORT_DELAY_MS);
  }

  function check() {
    if (stopped) return;
    place(cards());
    reportSoon();
  }

  var observer = new MutationObserver(check);

  function stop() {
    stopped = true;
    observer.disconnect();
    clearTimeout(reportTimer);
    window.removeEventListener('scroll', reportSoon, true);
    window.removeEventListener('resize', reportSoon);
    var all = document.getElementsByClassName(BADGE_CLASS);
    for (var i = all.length - 1; i >= 0; --i) all[i].remove();
    if (window[STATE] === state) delete window[STATE];
  }

  function show(badges) {
    badges.forEach(function (badge) {
      answers[badge.id] = {look: badge.look, text: badge.text, tip: badge.tip};
    });
    if (!stopped) place(cards());
  }

  var state = {show: show, stop: stop};
  window[STATE] = state;
  observer.observe(document.documentElement, {
    childList: true, subtree: true, attributes: true, attributeFilter: ['href', 'id', 'data-id']
  });
  window.addEventListener('scroll', reportSoon, {capture: true, passive: true});
  window.addEventListener('resize', reportSoon);
  check();
})
