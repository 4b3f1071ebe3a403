'use strict';
// The refusal shapes, one per reply family. The client reads a refusal only through the
// field its screen checks, and a reply without that field reads as success (a missing
// "error" is false, a missing "event_flg" means the event runs), so a route names its
// family and every refusal of that route, the server's own (a wrong credential, a broken
// form, a failed handler) and the handler's, takes that family's shape.
//
//   message   {"error_message"}: most endpoints; also those whose reply has no error field
//             at all (the client ignores the extra key)
//   flag      {"error": true, "message", "error_message"}: coins, comment, item data
//   check     {"check_flg": false, "check_error_message"}: the user check
//   regist    {"user_master_id": "", "check_error_message"}: the account creation
//   payCheck  {"check_flg": false}: may the player buy coins
//   transfer  {"err": "0", ...}: the device transfer's issue and redeem
//   report    {"result": "error", "error_message"}: the user report
//   event     {"event_flg": false, "error_message"}: the town events
//   upload    {"upload_success": false, "error_message"}: the uploads
//   verify    {"verified": false, "error_message"}: the store stand-in's receipt check

const FAMILIES = {
  message: (m) => ({ error_message: m }),
  flag: (m) => ({ error: true, message: m, error_message: m }),
  check: (m) => ({ check_flg: false, check_error_message: m }),
  regist: (m) => ({ user_master_id: '', check_error_message: m }),
  payCheck: () => ({ check_flg: false }),
  transfer: (m) => ({ err: '0', code: '', next_time: m, user_master_id: '', password: '', message: m }),
  report: (m) => ({ result: 'error', error_message: m }),
  event: (m) => ({ event_flg: false, error_message: m }),
  upload: (m) => ({ upload_success: false, error_message: m }),
  verify: (m) => ({ verified: false, error_message: m }),
};

// The refusal maker of a family name; throws on a name no family has.
function refusalOf(family) {
  const make = FAMILIES[family];
  if (!make) throw new Error(`unknown refusal family ${JSON.stringify(family)}`);
  return make;
}

module.exports = { FAMILIES, refusalOf };
