'use strict';
// The small web pages the game opens in its web view (or an outside browser): public GET
// pages with no credential. They talk back by navigating to "ccjs://" addresses.

const { html, escapeHtml } = require('../lib/reply');

const PAGES = {
  page__help: { title: 'ヘルプ', body: '<p>タウンを歩いて、ほかのプレイヤーとチャットや掲示板で交流しましょう。</p>' },
  page__info: { title: 'お知らせ', body: '<p>現在お知らせはありません。</p>' },
  page__agreement: { title: '利用規約', body: '<p>本サービスをご利用いただく前に、この利用規約をお読みください。</p>' },
  page__inquiry: { title: 'お問い合わせ', body: '<p>お問い合わせは開発サーバーでは受け付けていません。</p>' },
  page__gacha_clothes_list: { title: '出現衣装一覧', body: '<p>ガチャで出現する衣装の一覧です。</p>' },
  page__help_stage: { title: 'ヘルプ', body: '<p>コインを購入するとステージが上がり、特典がもらえます。</p>' },
};

function page(title, body, { inApp = true } = {}) {
  const back = inApp ? '<p><a href="ccjs://goBack">閉じる</a></p>' : '';
  return html(
    '<!DOCTYPE html><html lang="ja"><head><meta charset="utf-8">' +
      '<meta name="viewport" content="width=device-width,initial-scale=1">' +
      `<title>${escapeHtml(title)}</title></head><body><h1>${escapeHtml(title)}</h1>${body}${back}</body></html>`,
  );
}

module.exports = {
  PAGES,
  page,
  routes: [
    {
      // "?p=page__help&user_master_id=…", also written "?&p=…"; the inquiry page has "user_id".
      path: 'user/index.php',
      auth: 'public',
      kind: 'html',
      handler(ctx) {
        const known = Object.prototype.hasOwnProperty.call(PAGES, ctx.params.p) ? PAGES[ctx.params.p] : null;
        return known ? page(known.title, known.body) : page('ページが見つかりません', '<p>このページはありません。</p>');
      },
    },
    {
      // The share link of a thread post, opened in an outside browser.
      path: 'web/list.php',
      auth: 'public',
      kind: 'html',
      handler(ctx) {
        return page('掲示板', `<p>投稿 ${escapeHtml(ctx.params.id ?? '')}</p>`, { inApp: false });
      },
    },
  ],
};
