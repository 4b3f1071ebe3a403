'use strict';
// The server's lasting state: one SQLite file in the data folder ("state.sqlite"). A family
// that keeps state declares its tables once at start with `store.family(name, {schema,
// seed})`: the schema runs on every start (write it with IF NOT EXISTS), the seed only the
// first time the family meets this file, inside one transaction with the schema, so a
// restart keeps what the requests changed and a broken seed leaves nothing half made.
// Values always travel as bound parameters; table and column names only ever come from the
// families' own code.
//
// The store is checked before it is served: SQLite's integrity check must pass, and in a
// folder that has been served before (it holds the server's key) the store must be there
// and hold tables, since an empty one would silently seed a new world over the old. Either
// fault stops the start with a message naming the file; `fresh` sets the old file aside and
// begins anew on purpose.

const fs = require('fs');
const path = require('path');
const Database = require('better-sqlite3');

const FILE_NAME = 'state.sqlite';
const NAME = /^[a-z_][a-z0-9_]*$/;

// Why the store of a data folder cannot be served; the message names the file and the way out.
class StoreRefused extends Error {}

const FRESH_HINT = 'Put the right file back, or start the server with --fresh to begin a new world on purpose (the file is then kept aside).';

// Moves the store and its journal files aside (never deletes them); the new name, or null.
function setAside(file) {
  if (!fs.existsSync(file)) return null;
  const stamp = new Date().toISOString().replace(/[:.]/g, '-');
  const aside = `${file}.set-aside-${stamp}`;
  fs.renameSync(file, aside);
  for (const suffix of ['-wal', '-shm']) if (fs.existsSync(file + suffix)) fs.renameSync(file + suffix, aside + suffix);
  return aside;
}

const hasTables = (db) => db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' LIMIT 1").get() !== undefined;

class Store {
  // `existing`: the folder has been served before (it holds the server's key), so its store
  // must be there and sound; `fresh`: set any store aside and begin a new one.
  constructor(dataDir, { existing = false, fresh = false } = {}) {
    this.dataDir = dataDir;
    this.file = path.join(dataDir, FILE_NAME);
    this.setAside = fresh ? setAside(this.file) : null;
    const present = fs.existsSync(this.file) && fs.statSync(this.file).size > 0;
    if (existing && !fresh && !present) {
      throw new StoreRefused(`${this.file} is ${fs.existsSync(this.file) ? 'empty' : 'missing'}, but this data folder has been served before (it holds the server's key): starting would seed a new world over the old one. ${FRESH_HINT}`);
    }
    this.db = new Database(this.file);
    try {
      this.check(existing && !fresh && present);
    } catch (e) {
      this.db.close();
      if (e instanceof StoreRefused) throw e;
      throw new StoreRefused(`${this.file} cannot be read as the server's store (${e.message}). ${FRESH_HINT}`);
    }
    this.db.pragma('journal_mode = WAL');
    this.db.pragma('foreign_keys = ON');
    this.db.pragma('busy_timeout = 2000');
    this.db.exec('CREATE TABLE IF NOT EXISTS seeded_families (name TEXT PRIMARY KEY, seeded_at INTEGER NOT NULL)');
    this._isSeeded = this.db.prepare('SELECT 1 FROM seeded_families WHERE name = ?');
    this._markSeeded = this.db.prepare('INSERT INTO seeded_families (name, seeded_at) VALUES (?, ?)');
  }

  // SQLite's own integrity check over every page; a store made before must hold tables.
  check(mustHoldTables) {
    const problems = this.db.pragma('integrity_check').map((r) => r.integrity_check).filter((t) => t !== 'ok');
    if (problems.length > 0) {
      throw new StoreRefused(`${this.file} is damaged (integrity check: ${problems.slice(0, 3).join('; ')}). ${FRESH_HINT}`);
    }
    if (mustHoldTables && !hasTables(this.db)) {
      throw new StoreRefused(`${this.file} holds no tables, but this data folder has been served before (it holds the server's key). ${FRESH_HINT}`);
    }
  }

  // Creates a family's tables and seeds them on first meeting; returns the database handle
  // for the family's prepared statements. `schema` is SQL text (one or more statements),
  // `seed(db)` fills the fresh tables (it may throw to stop the start).
  family(name, { schema = '', seed } = {}) {
    if (typeof name !== 'string' || !NAME.test(name)) throw new Error(`store: bad family name ${name}`);
    const setUp = this.db.transaction(() => {
      if (schema) this.db.exec(schema);
      if (this._isSeeded.get(name)) return;
      if (seed) seed(this.db);
      this._markSeeded.run(name, Math.floor(Date.now() / 1000));
    });
    setUp();
    return this.db;
  }

  // Adds a column to an existing table unless it is there already, so a family can grow a
  // table that a file made by an older server lacks. `decl` is the column's type and
  // default, e.g. "INTEGER NOT NULL DEFAULT 0".
  addColumn(table, column, decl) {
    if (!NAME.test(table) || !NAME.test(column)) throw new Error(`store: bad column ${table}.${column}`);
    const has = this.db.prepare(`SELECT 1 FROM pragma_table_info('${table}') WHERE name = ?`).get(column);
    if (!has) this.db.exec(`ALTER TABLE ${table} ADD COLUMN ${column} ${decl}`);
  }

  // Runs fn inside one transaction (nested calls join the outer one).
  transaction(fn) {
    return this.db.transaction(fn)();
  }

  close() {
    if (this.db.open) this.db.close();
  }
}

function openStore(dataDir, options) {
  return new Store(dataDir, options);
}

module.exports = { openStore, Store, StoreRefused, FILE_NAME };
