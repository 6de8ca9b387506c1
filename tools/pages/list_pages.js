// The stand-in's search and shop pages of today's layouts, rendered by script after the load
// event from a request fired then, as the real ones are. window.standInList says what to render:
//   kind       "search" or "shop"
//   layout     search: "2023" (<a> cards Card--doubleCardWrapper--) or "2025" (<a> cards
//              doubleCardWrapperAdapt-- with id="item_id_<id>"); shop: "2025" (ProductShelf
//              with cardContainer cards)
//   seed       picks the hashes of the class names ("priceInt--<hash>")
//   renderMs   how long after the load event the first results are asked for
// Scrolling near the end asks for the next page of results and adds its cards;
// window.loadMoreResults() does the same at once, window.rerenderResults() renders every card
// afresh (new elements, same items). window.standInCards counts the cards shown.
(function () {
  'use strict';
  var page = window.standInList;
  var pagesLoaded = 0;
  var loading = false;
  var results = [];
  var grid = null;
  var el = window.standInElements(page.seed).el;

  function itemHref(card) {
    if (card.ad) {
      // An advertised card: through the ad service, which carries no item id ("pid" is none).
      return 'http://click.simba.taobao.com/cc_im?p=' + encodeURIComponent(page.q || '') +
             '&s=' + card.ad + '&pid=mm_26632258_3504122_32538762';
    }
    var host = card.tmall ? 'detail.tmall.com' : 'item.taobao.com';
    return 'http://' + host + (location.port ? ':' + location.port : '') +
           '/item.htm?id=' + card.id + '&ns=1&abbucket=7';
  }

  function picture(card) {
    var hue = (card.hue * 47) % 360;
    return el('div', 'mainPicWrapper', [card.ad ? '广告' : '商品图'], {
      style: 'height:150px;display:flex;align-items:center;justify-content:center;color:#fff;' +
             'font-size:18px;border-radius:8px;background:hsl(' + hue + ',55%,62%);'
    });
  }

  function priceParts(card, prefix) {
    var dot = card.price.indexOf('.');
    return [
      el('span', prefix + 'unit', ['¥'], {style: 'color:#ff5000;font-size:14px;'}),
      el('span', prefix + 'priceInt', [card.price.slice(0, dot)],
         {style: 'color:#ff5000;font-size:22px;font-weight:bold;'}),
      el('span', prefix + 'priceFloat', [card.price.slice(dot)],
         {style: 'color:#ff5000;font-size:14px;font-weight:bold;'})
    ];
  }

  var CARD_STYLE = 'display:block;width:220px;box-sizing:border-box;padding:10px;' +
                   'border:1px solid #eee;border-radius:10px;background:#fff;' +
                   'color:#333;text-decoration:none;font:13px/1.5 sans-serif;';

  function searchCard2023(card) {
    return el('a', 'Card--doubleCardWrapper', [
      picture(card),
      el('div', 'Title--descWrapper', [el('div', 'Title--title', [el('span', '', [card.title])])]),
      el('div', 'Price--priceWrapper', priceParts(card, 'Price--').concat([
        el('span', 'Price--realSales', [' ' + card.sales + '人付款'], {style: 'color:#999;'})
      ])),
      el('div', 'ShopInfo--shopInfo', [el('span', 'ShopInfo--shopNameText', [card.shop])],
         {style: 'color:#666;'})
    ], {href: itemHref(card), target: '_blank', style: CARD_STYLE});
  }

  function searchCard2025(card) {
    var attributes = {href: itemHref(card), target: '_blank', style: CARD_STYLE};
    if (!card.ad) attributes.id = 'item_id_' + card.id;
    return el('a', 'doubleCardWrapperAdapt', [
      picture(card),
      el('div', 'title', [card.title]),
      el('div', 'priceWrapper', priceParts(card, '').concat([
        el('span', 'realSales', [' ' + card.sales + '人付款'], {style: 'color:#999;'})
      ])),
      el('div', 'shopInfo', [el('span', 'shopNameText', [card.shop])], {style: 'color:#666;'})
    ], attributes);
  }

  function shopCard2025(card) {
    return el('div', 'cardContainer', [
      el('a', 'cardLink', [picture(card)], {href: itemHref(card), target: '_blank'}),
      el('div', 'cardTitle', [card.title]),
      el('div', 'cardPrice', [el('span', 'priceText', ['¥' + card.price])],
         {style: 'color:#ff5000;font-size:18px;'}),
      el('div', 'cardSales', ['已售 ' + card.sales], {style: 'color:#999;'})
    ], {style: CARD_STYLE});
  }

  var renderCard = page.kind === 'shop' ? shopCard2025 :
                   page.layout === '2025' ? searchCard2025 : searchCard2023;

  function renderInto(target, cards) {
    cards.forEach(function (card) { target.appendChild(renderCard(card)); });
    window.standInCards = grid.children.length;
  }

  function frame() {
    var root = document.getElementById('root');
    grid = el('div', page.kind === 'shop' ? 'ProductShelf--grid' : 'contentInner', [],
              {style: 'display:flex;flex-wrap:wrap;gap:14px;padding:14px;'});
    var heading = page.kind === 'shop' ? '全部宝贝' : '“' + page.q + '”的搜索结果';
    root.appendChild(el('div', page.kind === 'shop' ? 'ProductShelf--root' : 'pageContent', [
      el('h2', 'heading', [heading], {style: 'font:18px sans-serif;margin:14px;'}), grid
    ]));
  }

  window.loadMoreResults = function () {
    if (loading) return;
    loading = true;
    var next = pagesLoaded + 1;
    fetch('/list/results?kind=' + page.kind + '&page=' + next + '&q=' + encodeURIComponent(page.q || ''))
      .then(function (answer) { return answer.json(); })
      .then(function (cards) {
        loading = false;
        if (!cards.length) return;
        pagesLoaded = next;
        results = results.concat(cards);
        if (!grid) frame();
        renderInto(grid, cards);
      }, function () { loading = false; });
  };

  window.rerenderResults = function () {
    while (grid.firstChild) grid.removeChild(grid.firstChild);
    renderInto(grid, results);
    window.standInRerenders = (window.standInRerenders || 0) + 1;
  };

  window.addEventListener('scroll', function () {
    var end = document.documentElement.scrollHeight - window.innerHeight - 300;
    if (window.scrollY >= end) window.loadMoreResults();
  }, {passive: true});

  window.addEventListener('load', function () {
    setTimeout(window.loadMoreResults, page.renderMs);
  });
})();
