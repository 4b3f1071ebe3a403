'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { MalformedForm, parseRequestForm, versionOf } = require('../lib/form');

const SUF = '&application_version=1.01&os=android';
const parse = (query, body) => ({ ...parseRequestForm(query, body === undefined ? undefined : Buffer.from(body, 'utf8')) });

describe('form parsing', () => {
  const cases = [
    ['an empty body', '', {}],
    ['the bare version suffix', SUF, { application_version: '1.01', os: 'android' }],
    ['a body starting with "&"', `&user_master_id=12${SUF}`, { user_master_id: '12', application_version: '1.01', os: 'android' }],
    [
      'a repeated key keeps its first value (the user check sends the suffix twice)',
      `user_master_id=1&password=Ab3&application_version=1.01&os=android&application_version=9.99&os=ios`,
      { user_master_id: '1', password: 'Ab3', application_version: '1.01', os: 'android' },
    ],
    ['a pair splits at its first "="', 'a=b=c&d==', { a: 'b=c', d: '=' }],
    ['empty pairs are skipped', '&&a=1&&&b=&', { a: '1', b: '' }],
    ['a pair without "=" has an empty value', 'flag&x=1', { flag: '', x: '1' }],
    ['%XX is decoded and "+" stays a plus', 'user_name=%E3%81%82%20b+c', { user_name: 'あ b+c' }],
    ['lower-case hex is decoded too', 'x=%4a%4A', { x: 'JJ' }],
    ['raw UTF-8 passes through', 'comment=こんにちは', { comment: 'こんにちは' }],
    ['an encoded URL value', 'url=http%3A%2F%2Fexample.com%2F%3Fa%3D1', { url: 'http://example.com/?a=1' }],
  ];
  for (const [name, body, expected] of cases) {
    it(name, () => assert.deepEqual(parse('', body), expected));
  }

  it('reads query and body into one map, the query first', () => {
    assert.deepEqual(parse('a=a&resource_version=7&user_master_id=9', `&user_master_id=3&id=4${SUF}`), {
      a: 'a',
      resource_version: '7',
      user_master_id: '9',
      id: '4',
      application_version: '1.01',
      os: 'android',
    });
  });

  it('reads a GET query that carries the suffix twice, as the resource list request does', () => {
    const params = parse(`zip_mode=1&application_version=1.01&os=android${SUF}`);
    assert.deepEqual(params, { zip_mode: '1', application_version: '1.01', os: 'android' });
  });

  it('gives the version pair, or nulls without the suffix', () => {
    assert.deepEqual(versionOf(parseRequestForm('', Buffer.from(`user_master_id=1${SUF}`))), {
      application_version: '1.01',
      os: 'android',
    });
    assert.deepEqual(versionOf(parseRequestForm('', Buffer.from('user_master_id=1'))), { application_version: null, os: null });
  });

  it('keeps keys such as "__proto__" as plain keys', () => {
    const params = parseRequestForm('', Buffer.from('__proto__=x&constructor=y'));
    assert.equal(params.__proto__, 'x');
    assert.equal(params.constructor, 'y');
    assert.equal({}.x, undefined);
  });

  const malformed = [
    ['a lone "%"', 'a=%'],
    ['a short escape', 'a=%4'],
    ['a non-hex escape', 'a=%zz'],
    ['an escape in the key', '%g1=1'],
    ['an escape that is not UTF-8', 'a=%FF'],
    ['a cut UTF-8 sequence', 'a=%E3%81'],
    ['an empty key', '=x'],
  ];
  for (const [name, body] of malformed) {
    it(`refuses ${name}`, () => assert.throws(() => parse('', body), MalformedForm));
  }

  it('refuses raw bytes that are not UTF-8', () => {
    assert.throws(() => parseRequestForm('', Buffer.from([0x61, 0x3d, 0xff, 0xfe])), MalformedForm);
  });
});
