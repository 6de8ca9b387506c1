// The stand-in's item pages of today's layouts, rendered by script after the load event as the
// shops' pages are. window.standInItem says what to render:
//   layout     "2023" (under #root, Price--root--) or "2025" (priceWrap--, #purchasePanel),
//              or "none" (an item gone: no price block, buy buttons at the right edge)
//   seed       picks the hashes of the class names ("Price--root--<hash>")
//   title, price, originPrice, skus (colour names)
//   renderMs   how long after the load event the page renders
//   remountMs  when set, the purchase panel is mounted afresh that long after rendering
// window.remountPanel() mounts the panel afresh at any time; picking a colour re-renders the
// price block.
(function () {
  'use strict';
  var item = window.standInItem;
  var el = window.standInElements(item.seed).el;

  var sku = 0;

  function price() {
    return (parseFloat(item.price) + sku * 2).toFixed(2);
  }

  function priceBlock2023() {
    return el('div', 'Price--root', [
      el('div', 'Price--priceText', [
        el('span', 'Price--extraPrice', ['券后']),
        el('span', 'Price--symbol', ['¥']),
        el('span', 'Price--priceValue', [price()])
      ]),
      el('div', 'Price--originPrice', ['¥' + item.originPrice])
    ], {'data-sku': String(sku)});
  }

  function priceBlock2025() {
    return el('div', 'priceWrap', [
      el('div', 'highlightPrice', [
        el('span', 'title', ['券后']),
        el('span', 'symbol', ['¥']),
        el('span', 'text', [price()])
      ]),
      el('div', 'subPrice', [
        el('span', 'desc', ['优惠前']),
        el('span', 'symbol', ['¥']),
        el('span', 'text', [item.originPrice])
      ])
    ], {'data-sku': String(sku)});
  }

  function skuChoices(meaning, id) {
    var values = item.skus.map(function (name, index) {
      var value = el('div', meaning + 'Value', [name], {'data-sku': String(index)});
      value.addEventListener('click', function () {
        sku = index;
        rerenderPrice();
      });
      return value;
    });
    var attributes = id ? {id: id} : {};
    return el('div', meaning, [el('span', meaning + 'Label', ['颜色分类'])].concat(values),
              attributes);
  }

  function actions(meaning) {
    return el('div', meaning, [
      el('button', meaning + 'Buy', ['立即购买'], {type: 'button'}),
      el('button', meaning + 'Cart', ['加入购物车'], {type: 'button'})
    ]);
  }

  var layouts = {
    '2023': {
      panel: function () {
        return el('div', 'BasicContent--itemInfo', [
          el('div', 'ItemHeader--root', [el('h1', 'ItemHeader--mainTitle', [item.title])]),
          priceBlock2023(),
          skuChoices('SkuContent--root'),
          actions('Actions--root')
        ]);
      },
      frame: function (panel) {
        return el('div', 'Item--content', [el('div', 'Item--gallery', ['主图']), panel]);
      },
      priceBlock: priceBlock2023,
      priceSelector: '[class*="Price--root--"]'
    },
    '2025': {
      panel: function () {
        return el('div', 'purchasePanel', [
          priceBlock2025(),
          skuChoices('skuWrap', 'skuOptionsArea'),
          actions('footWrap')
        ], {id: 'purchasePanel'});
      },
      frame: function (panel) {
        return el('div', 'mainWrap', [
          el('div', 'mainTitle', [item.title], {id: 'tbpc-detail-item-title'}),
          el('div', 'picGallery', ['主图']),
          panel
        ]);
      },
      priceBlock: priceBlock2025,
      priceSelector: '[class*="priceWrap--"]'
    },
    'none': {
      panel: function () {
        var bar = actions('fixedBar');
        bar.setAttribute('style', 'position:fixed;right:0;top:100px;width:160px;' +
                                  'display:flex;flex-direction:column;gap:8px;');
        return el('div', 'notice', ['很抱歉，您查看的宝贝已下架', bar]);
      },
      frame: function (panel) {
        return el('div', 'pageWrap', [el('h1', 'pageTitle', [item.title]), panel]);
      }
    }
  };
  var layout = layouts[item.layout];
  var panel = null;

  function rerenderPrice() {
    var old = document.querySelector(layout.priceSelector);
    if (old) old.replaceWith(layout.priceBlock());
  }

  window.remountPanel = function () {
    var fresh = layout.panel();
    panel.replaceWith(fresh);
    panel = fresh;
    window.standInRemounts = (window.standInRemounts || 0) + 1;
  };

  function render() {
    panel = layout.panel();
    document.getElementById('root').appendChild(layout.frame(panel));
    window.standInRenderedAt = performance.now();
    if (item.remountMs > 0) setTimeout(window.remountPanel, item.remountMs);
  }

  window.addEventListener('load', function () {
    setTimeout(render, item.renderMs);
  });
})();
