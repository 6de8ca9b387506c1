// Puts the item page's coupon and commission buttons after the page's price block and keeps
// them there while the page renders itself. The browser runs this expression with the data of
// one lookup: data.block, the buttons' HTML; data.waitMs, how long to wait for a price block
// before the buttons go into a card at the right edge instead.
(function (data) {
  'use strict';

  // Where the block goes, in order of preference: the first selector list that matches
  // anything wins, and the block goes right after its first match. Hashed class names
  // ("Price--root--3aZx1") are matched by their meaningful part.
  var ANCHORS = [
    // Pages of the older layouts.
    'ul.tb-meta,.tm-fcs-panel,.description,.detail-ind,.base-area,.item-service',
    // 2023-24: the price block under #root.
    '[class*="Price--root--"]',
    // 2025: the price wrapper around the highlighted and the original price.
    '[class*="priceWrap--"]'
  ];
  // A page that fights the block (removes it whenever it is put back) gets it back at most this
  // often per second.
  var MAX_PLACEMENTS_PER_SECOND = 20;
  // Buttons of the page the card must not cover.
  var BUY_BUTTON = /立即购买|加入购物车|立即抢购|马上抢|领券购买|立即下单/;
  var STATE = '__pelloraItemButtons';

  // A run for the same page (the coupon button, a reload of the lookup) takes over from the
  // last one; when that one found no price block, neither will this one.
  var previous = window[STATE];
  var waitMs = previous && previous.gaveUp ? 0 : data.waitMs;
  if (previous) previous.stop();

  var href = location.href;
  var block = document.getElementsByClassName('kx-area')[0] || document.createElement('div');
  block.className = 'kx-area';
  block.innerHTML = data.block;

  var card = null;
  var observer = null;
  var giveUpTimer = 0;
  var laterTimer = 0;
  var placed = false;
  var second = 0;
  var placementsThisSecond = 0;

  function findAnchor() {
    for (var i = 0; i < ANCHORS.length; ++i) {
      var found = document.querySelector(ANCHORS[i]);
      if (found && !block.contains(found)) return found;
    }
    return null;
  }

  // One block, always: copies a page made of it (or an earlier run left) go.
  function removeCopies() {
    var blocks = document.getElementsByClassName('kx-area');
    for (var i = blocks.length - 1; i >= 0; --i) {
      if (blocks[i] !== block) blocks[i].remove();
    }
  }

  function mayPlace() {
    var now = Math.floor(performance.now() / 1000);
    if (now !== second) {
      second = now;
      placementsThisSecond = 0;
    }
    return ++placementsThisSecond <= MAX_PLACEMENTS_PER_SECOND;
  }

  function check() {
    if (location.href !== href) {
      stop();
      block.remove();
      return;
    }
    var anchor = findAnchor();
    if (!anchor) return;
    if (!placed) {
      placed = true;
      clearTimeout(giveUpTimer);
    }
    if (block.previousElementSibling !== anchor) {
      if (!mayPlace()) {
        if (!laterTimer) {
          laterTimer = setTimeout(function () {
            laterTimer = 0;
            check();
          }, 1000);
        }
        return;
      }
      anchor.after(block);
    }
    removeCopies();
  }

  function overlapsBuyButton(top, height, width) {
    var left = window.innerWidth - width;
    var candidates = document.querySelectorAll('a,button,[role="button"]');
    for (var i = 0; i < candidates.length; ++i) {
      var element = candidates[i];
      if (card.contains(element)) continue;
      var text = element.textContent;
      if (text.length > 12 || !BUY_BUTTON.test(text)) continue;
      var r = element.getBoundingClientRect();
      if (r.width && r.height && r.right > left && r.bottom > top && r.top < top + height) {
        return true;
      }
    }
    return false;
  }

  // Near the top of the right edge, lower or higher where the page's buy buttons are.
  function positionCard() {
    if (!card) return;
    var height = card.offsetHeight;
    var width = card.offsetWidth;
    var preferred = Math.min(120, Math.max(0, window.innerHeight - height));
    var steps = [];
    for (var top = preferred; top + height <= window.innerHeight; top += 16) steps.push(top);
    for (top = preferred - 16; top >= 0; top -= 16) steps.push(top);
    for (var i = 0; i < steps.length; ++i) {
      if (!overlapsBuyButton(steps[i], height, width)) {
        card.style.top = steps[i] + 'px';
        return;
      }
    }
    card.style.top = preferred + 'px';
  }

  var positionTimer = 0;
  function positionSoon() {
    if (!positionTimer) {
      positionTimer = setTimeout(function () {
        positionTimer = 0;
        positionCard();
      }, 100);
    }
  }

  function closeCard() {
    if (!card) return;
    card.remove();
    card = null;
    window.removeEventListener('scroll', positionSoon);
    window.removeEventListener('resize', positionSoon);
  }

  function showCard() {
    state.gaveUp = true;
    if (observer) observer.disconnect();
    card = document.createElement('div');
    card.className = 'kx-card';
    card.setAttribute('style',
        'position:fixed;right:0;top:120px;z-index:2147483647;box-sizing:border-box;' +
        'padding:4px 0 0 15px;background:#fff;border:1px solid #e0e0e0;border-right:0;' +
        'border-radius:8px 0 0 8px;box-shadow:0 2px 12px rgba(0,0,0,.2);' +
        'font:12px/20px sans-serif;color:#666;text-align:left;');
    var head = document.createElement('div');
    head.setAttribute('style', 'display:flex;justify-content:space-between;padding-right:4px;');
    head.appendChild(document.createTextNode('本页推广'));
    var close = document.createElement('button');
    close.className = 'kx-card-close';
    close.type = 'button';
    close.title = '关闭';
    close.setAttribute('aria-label', '关闭');
    close.textContent = '×';
    close.setAttribute('style',
        'border:0;background:none;padding:0 4px;font:16px/20px sans-serif;color:#999;' +
        'cursor:pointer;');
    close.addEventListener('click', closeCard);
    head.appendChild(close);
    card.appendChild(head);
    card.appendChild(block);
    (document.body || document.documentElement).appendChild(card);
    removeCopies();
    positionCard();
    window.addEventListener('scroll', positionSoon, {passive: true});
    window.addEventListener('resize', positionSoon);
  }

  function stop() {
    if (observer) observer.disconnect();
    clearTimeout(giveUpTimer);
    clearTimeout(laterTimer);
    closeCard();
    if (window[STATE] === state) delete window[STATE];
  }

  var state = {stop: stop, gaveUp: false};
  window[STATE] = state;
  observer = new MutationObserver(check);
  observer.observe(document.documentElement, {childList: true, subtree: true});
  check();
  if (!placed) giveUpTimer = setTimeout(showCard, waitMs);
})
