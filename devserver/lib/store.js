'use strict';
// The server's lasting state: one SQLite file in the data folder ("state.sqlite"). A family
// that keeps state declares its tables once at start with `store.family(name, {schema,
// seed})`: the schema runs on every start (write it with IF NOT EXISTS), the seed only the
// first time the family meets this file, inside one transaction with the schema, so a
// restart keeps what the requests changed and a broken seed leaves nothing half made.
// Values always travel as bound parameters; table and column names only ever come from the
// families' own code.

const path = require('path');
const Database = require('better-sqlite3');

const FILE_NAME = 'state.sqlite';
const NAME = /^[a-z_][a-z0-9_]*$/;

class Store {
  constructor(dataDir) {
    this.dataDir = dataDir;
    this.file = path.join(dataDir, FILE_NAME);
    this.db = new Database(this.file);
    this.db.pragma('journal_mode = WAL');
    this.db.pragma('foreign_keys = ON');
    this.db.pragma('busy_timeout = 2000');
    this.db.exec('CREATE TABLE IF NOT EXISTS seeded_families (name TEXT PRIMARY KEY, seeded_at INTEGER NOT NULL)');
    this._isSeeded = this.db.prepare('SELECT 1 FROM seeded_families WHERE name = ?');
    this._markSeeded = this.db.prepare('INSERT INTO seeded_families (name, seeded_at) VALUES (?, ?)');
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

function openStore(dataDir) {
  return new Store(dataDir);
}

module.exports = { openStore, Store, FILE_NAME };
