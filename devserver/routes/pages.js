'use strict';
// The small web pages the game opens in its web view (or an outside browser): public GET
// pages with no credential. They talk back by navigating to "ccjs://" addresses:
// "ccjs://goBack" closes the page layer, "ccjs://goForward" and "ccjs://reload" move in the
// web view, "ccjs://openUrl:<host/path>" opens http://<host/path> outside the app, and
// "ccjs://friendDemand:<user id>" asks for a friend (the app takes note and does nothing).

const { html, escapeHtml } = require('../lib/reply');
const { parseUserId } = require('../lib/credential');
const { newsFor } = require('./chrome');

const NAV =
  '<nav><a href="ccjs://goBack">閉じる</a> | <a href="ccjs://goForward">進む</a> | <a href="ccjs://reload">再読み込み</a></nav>';

// "ccjs://openUrl:" + this server's host and the path: the app prefixes "http://".
function openUrl(app, rel) {
  return `ccjs://openUrl:${app.baseUrl().replace(/^http:\/\//, '')}${rel}`;
}

const link = (href, text) => `<a href="${escapeHtml(href)}">${escapeHtml(text)}</a>`;

function helpPage(app, id) {
  const q = id ? `&user_master_id=${id}` : '';
  return (
    '<h2>タウン</h2><p>タウンを歩いて、ほかのプレイヤーとチャットや掲示板で交流しましょう。</p>' +
    '<h2>着せかえ</h2><p>フッターの着せかえボタンから、持っている衣装に着替えられます。</p>' +
    '<h2>フレンド</h2><p>プロフィールからフレンド申請ができます。おたがいにフレンドになるとトークができます。</p>' +
    `<ul><li>${link(`index.php?p=page__info${q}`, 'お知らせを見る')}</li>` +
    `<li>${link(`index.php?&p=page__agreement${q}`, '利用規約を読む')}</li>` +
    `<li>${link(openUrl(app, 'user/index.php?p=page__help'), 'ブラウザで開く')}</li></ul>`
  );
}

function infoPage(app, id) {
  const items = newsFor(app.state.menu, id);
  if (items.length === 0) return '<p>現在お知らせはありません。</p>';
  const rows = items.map((n) => {
    const extra = [];
    if (n.link) extra.push(link(openUrl(app, n.link), 'ブラウザで見る'));
    if (n.friend_user_master_id) extra.push(link(`ccjs://friendDemand:${n.friend_user_master_id}`, 'フレンド申請する'));
    return (
      `<article id="info${escapeHtml(n.info_id)}"><h2>${escapeHtml(n.title)}</h2><p><time>${escapeHtml(n.date)}</time></p>` +
      `<p>${escapeHtml(n.body)}</p>${extra.length ? `<p>${extra.join(' ')}</p>` : ''}</article>`
    );
  });
  return rows.join('');
}

function agreementPage(app) {
  return (
    '<p>本サービスをご利用いただく前に、この利用規約をお読みください。</p>' +
    '<ol><li>ほかのプレイヤーが不快に思う発言や投稿はしないでください。</li>' +
    '<li>個人情報を書き込まないでください。</li>' +
    '<li>アカウントの売買や譲渡はできません。</li></ol>' +
    `<p>${link(openUrl(app, 'user/index.php?&p=page__agreement'), 'ブラウザで開く')}</p>`
  );
}

function inquiryPage(app, id) {
  const who = id ? `<p>ユーザーID: ${id}</p>` : '';
  const q = id ? `&user_master_id=${id}` : '';
  return (
    `${who}<p>お問い合わせの前に、ヘルプもご確認ください。</p>` +
    `<p>${link(`index.php?p=page__help${q}`, 'ヘルプを見る')}</p>` +
    '<p>お問い合わせは開発サーバーでは受け付けていません。</p>'
  );
}

// p= → {title, body(app, user id or null)}; the id comes from "user_master_id" or, on the
// inquiry page, "user_id".
const PAGES = {
  page__help: { title: 'ヘルプ', body: helpPage },
  page__info: { title: 'お知らせ', body: infoPage },
  page__agreement: { title: '利用規約', body: agreementPage },
  page__inquiry: { title: 'お問い合わせ', idKey: 'user_id', body: inquiryPage },
  page__gacha_clothes_list: { title: '出現衣装一覧', body: () => '<p>ガチャで出現する衣装の一覧です。</p>' },
  page__help_stage: { title: 'ヘルプ', body: () => '<p>コインを購入するとステージが上がり、特典がもらえます。</p>' },
};

function page(title, body, { inApp = true } = {}) {
  return html(
    '<!DOCTYPE html><html lang="ja"><head><meta charset="utf-8">' +
      '<meta name="viewport" content="width=device-width,initial-scale=1">' +
      `<title>${escapeHtml(title)}</title></head><body>${inApp ? NAV : ''}<h1>${escapeHtml(title)}</h1>${body}</body></html>`,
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
        if (!known) return page('ページが見つかりません', '<p>このページはありません。</p>');
        const id = parseUserId(ctx.params[known.idKey || 'user_master_id']);
        return page(known.title, known.body(ctx.app, id));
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
