'use strict';
// "user/" of the sign-up: the parts offered at sign-up, the nickname check and the
// registration of nickname, sex and look. (The finish of the sign-up is in user.js.)
//
// Seed: data/registration.json (optional) {"name_max_length": n, "ng_words": [str, …],
// "hair_types": [[hair number of colour 1, of colour 2, …], …], "eye": [n, …], "mouth":
// [n, …], "clothes": [costume number, …], "set_body": [the costumes that are one-piece
// sets]}. A hair type is offered as its first number; a colour c is hair_types[t][c - 1].
// The NG words of the title's settings count too when the title family is there.
//
// The registered look goes where every other family reads looks: the table avatar_looks
// (and the parts it is made of into avatar_owned_parts), the same tables the wardrobe
// keeps, so the dress-up screen, the town and other players all see it; state.looks.get(id)
// gives it to the other families. The nickname and sex go into the user's record.

const { readOptionalJson } = require('../lib/state');
const { LOOK_SCHEMA, lookStatements } = require('../lib/looks');

const TEXT = {
  nameEmpty: 'ニックネームを入力してください',
  nameTooLong: (n) => `ニックネームが文字数制限を超えています\n※最大文字数${n}文字`,
  nameChars: 'ニックネームに使用できない文字が含まれています',
  ngWord: 'NGワードが含まれています',
  noSex: '性別を選択してください',
  badLook: '選択できないパーツが含まれています',
  noCostume: '衣装を選択してください',
  registered: '登録はすでに完了しています',
};


const isPart = (v) => Number.isSafeInteger(v) && v > 0;

function fail(message) {
  throw new Error(`registration.json: ${message}`);
}

function loadOffer(seed) {
  const maxLength = seed.name_max_length ?? 8;
  if (!Number.isSafeInteger(maxLength) || maxLength < 1) fail('name_max_length must be 1 or more');
  const ngWords = seed.ng_words ?? [];
  if (!Array.isArray(ngWords) || !ngWords.every((w) => typeof w === 'string' && w !== '')) fail('ng_words must be words');
  const list = (name) => {
    const v = seed[name] ?? [];
    if (!Array.isArray(v) || !v.every(isPart)) fail(`${name} must be part numbers`);
    return v;
  };
  const hairTypes = seed.hair_types ?? [];
  if (!Array.isArray(hairTypes) || !hairTypes.every((t) => Array.isArray(t) && t.length > 0 && t.length <= 30 && t.every(isPart))) {
    fail('hair_types must be lists of 1 to 30 hair numbers');
  }
  const clothes = list('clothes');
  const setBody = list('set_body');
  if (!setBody.every((n) => clothes.includes(n))) fail('set_body must be costumes of clothes');
  return { maxLength, ngWords, hairTypes, eye: list('eye'), mouth: list('mouth'), clothes, setBody: new Set(setBody) };
}

// The avatar_item_list of the reply: numbered, hair types first, then eyes, mouths, clothes.
function avatarItemList(offer) {
  const items = [];
  for (const type of offer.hairTypes) {
    items.push({
      parts: 'hair',
      no: String(type[0]),
      same_hair_type_no_list: Object.fromEntries(type.map((n, i) => [String(i), n])),
      no_by_hair_color_no_list: Object.fromEntries(type.map((n, i) => [String(i + 1), n])),
    });
  }
  for (const parts of ['eye', 'mouth', 'clothes']) for (const no of offer[parts]) items.push({ parts, no: String(no) });
  return Object.fromEntries(items.map((item, i) => [String(i), item]));
}

// Characters a nickname may not hold: white space and control characters, the ones the
// client refuses as well, and pictographs (emoji and their joiners and variation selectors),
// which other players' fonts cannot show.
const REFUSED = /[\s\p{Cc}\p{Cf}:/\\?%*<>"|\u3000\uFE00-\uFE0F\u{1F000}-\u{1FAFF}\u2600-\u27BF\u2B00-\u2BFF]|[^\u0000-\uFFFF]/u;

function init(app) {
  const offer = loadOffer(readOptionalJson(app.state.dataDir, 'registration.json', {}));
  const db = app.state.store.family('registration', { schema: LOOK_SCHEMA });
  const q = {
    ...lookStatements(db),
    grant: db.prepare('INSERT OR IGNORE INTO avatar_owned_parts (user_master_id, parts, no, count) VALUES (?, ?, ?, 1)'),
    dropGranted: db.prepare('DELETE FROM avatar_owned_parts WHERE user_master_id = ?'),
  };

  const ngWords = () => {
    const title = app.state.title;
    const more = title && typeof title.setting === 'function' ? title.setting('ng_words') : [];
    return offer.ngWords.concat(Array.isArray(more) ? more.map(String) : []);
  };

  // "" when the nickname and sex may be registered, else the text to show.
  function checkNameAndSex(name, sexText) {
    if (typeof name !== 'string' || name === '') return TEXT.nameEmpty;
    if ([...name].length > offer.maxLength) return TEXT.nameTooLong(offer.maxLength);
    if (REFUSED.test(name)) return TEXT.nameChars;
    if (ngWords().some((w) => w !== '' && name.includes(w))) return TEXT.ngWord;
    if (sexText !== '1' && sexText !== '2') return TEXT.noSex;
    return '';
  }

  // The look of the registration body, or a refusal.
  function checkLook(params) {
    const n = {};
    for (const slot of ['hair', 'eye', 'mouth', 'head', 'upper_body', 'lower_body']) {
      const text = params[`avatar_no_${slot}`];
      if (typeof text !== 'string' || !/^[0-9]{1,9}$/.test(text)) return { error: TEXT.badLook };
      n[slot] = Number(text);
    }
    if (n.head === 0 && n.upper_body === 0 && n.lower_body === 0) return { error: TEXT.noCostume };
    const costume = n.head;
    const ok =
      offer.hairTypes.some((t) => t.includes(n.hair)) &&
      offer.eye.includes(n.eye) &&
      offer.mouth.includes(n.mouth) &&
      offer.clothes.includes(costume) &&
      n.upper_body === costume &&
      n.lower_body === costume;
    if (!ok) return { error: TEXT.badLook };
    return { look: { ...n, set_body_flg: offer.setBody.has(costume) } };
  }

  const register = app.state.store.db.transaction((user, name, sex, look) => {
    const id = user.user_master_id;
    app.state.users.update(id, { user_name: name, sex });
    q.saveLook.run({ user: id, ...look, set_body_flg: look.set_body_flg ? 1 : 0 });
    // A repeated registration (a resend, or the player deciding again) grants only the
    // costume and face it names, never a collection of earlier tries.
    q.dropGranted.run(id);
    q.grant.run(id, 'hair', look.hair);
    q.grant.run(id, 'eye', look.eye);
    q.grant.run(id, 'mouth', look.mouth);
    q.grant.run(id, 'head', look.head);
    if (look.set_body_flg) q.grant.run(id, 'set_body', look.upper_body);
    else {
      q.grant.run(id, 'upper_body', look.upper_body);
      q.grant.run(id, 'lower_body', look.lower_body);
    }
  });

  if (!app.state.looks) {
    app.state.looks = {
      get(id) {
        const user = app.state.users.get(id);
        const row = user && q.look.get(id);
        if (!row) return undefined;
        const { user_master_id: _, ...rest } = row;
        return { sex: user.sex === 2 ? 2 : 1, ...rest, set_body_flg: row.set_body_flg === 1 };
      },
    };
  }

  return { offer, checkNameAndSex, checkLook, register };
}

module.exports = {
  init(app) {
    app.state.registration = init(app);
  },
  routes: [
    {
      // GET "?a=a&resource_version=<rv>": the catalogue offered at sign-up, the same for
      // everyone, so it needs no account.
      path: 'user/get_avatar_list.php',
      auth: 'public',
      handler(ctx) {
        return { avatar_item_list: avatarItemList(ctx.app.state.registration.offer) };
      },
    },
    {
      // Body "user_name=<enc>&sex=<n>": may this nickname and sex be registered?
      path: 'user/check_user_data.php',
      handler(ctx) {
        return { error_message: ctx.app.state.registration.checkNameAndSex(ctx.params.user_name, ctx.params.sex) };
      },
    },
    {
      // Body: id, password, nickname, sex and the six part numbers (head = upper = lower =
      // the costume). Stores them, grants the parts and says whether the costume is a set.
      // Repeating it before the finish stores the same again; after the finish nickname
      // and sex stay as they are.
      path: 'user/update_registration_data.php',
      handler(ctx) {
        const { registration } = ctx.app.state;
        const user = ctx.user;
        if (user.registered) return { error_message: TEXT.registered, set_body_flg: false };
        const refused = registration.checkNameAndSex(ctx.params.user_name, ctx.params.sex);
        if (refused) return { error_message: refused, set_body_flg: false };
        const { look, error } = registration.checkLook(ctx.params);
        if (error) return { error_message: error, set_body_flg: false };
        registration.register(user, ctx.params.user_name, Number(ctx.params.sex), look);
        return { error_message: '', set_body_flg: look.set_body_flg };
      },
    },
  ],
};
