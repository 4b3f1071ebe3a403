'use strict';
// What passes for an id in the seed files, the stores and the requests: a positive whole
// number that JavaScript holds exactly. An id that comes in over a socket must also fit the
// game's 32-bit int, as the game reads it back.

const isId = (v) => Number.isSafeInteger(v) && v > 0;
const isInt32Id = (v) => isId(v) && v <= 2147483647;

module.exports = { isId, isInt32Id };
