// The checks of an editor test: each failure is printed as it happens, and
// finish() prints the counts and ends the process, with 1 after a failure.

let passed = 0;
let failed = 0;

function check(condition, message) {
  if (condition) {
    ++passed;
  } else {
    ++failed;
    console.log('FAILED: ' + message);
  }
}

function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

module.exports = { check, finish };
