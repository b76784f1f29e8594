// The program's standard streams, as a console gives them, and its clock.
//
// Under node they are the process's own, read and written directly: each
// prompt is out before the read waits, and a lost output fails the write
// with its own errno.  In a Web Worker the page is the console: it posts
// what is typed, {input: bytes} or {end: true}, and receives what the
// program writes, {output: bytes, fd: 1 or 2}.  A read with nothing typed
// yet suspends the program (asyncify) until the page posts more, so keys
// typed while the program is busy are kept for the next read; the page is
// told, {waiting: true, received: the messages of input so far}, so that
// it can show that the program asks, unless more input is on its way.
//
// In a worker the program's time() rests a few milliseconds when it is
// asked again within the same second, as the redraw loop does all through
// a build: each draw of a second gives the same digit, so no digit
// changes, and the build ends at most a rest later, but the core is not
// kept busy for twenty seconds.  Under node it answers at once, as a
// native program's does.
//
// Where the program stands, the innermost of its own functions on the
// stack at a read or a clock read, goes to the page too, {at: name}, for
// its source view.  Module.functions names the program's own functions by
// their index in the WebAssembly module; the page's build sets it.

mergeInto(LibraryManager.library, {
  $stdio__deps: ['$ERRNO_CODES'],
  $stdio: {
    typed: [], // what the page posted and no read has taken yet
    received: 0, // how many messages of input the page has posted
    ended: false,
    waiting: null, // a suspended read, to be resumed when input comes

    // From the page: input, or its end, which stays (as a terminal's does).
    receive: function(message) {
      stdio.received++;
      if (message.input) stdio.typed.push(new Uint8Array(message.input));
      if (message.end) stdio.ended = true;
      var waiting = stdio.waiting;
      stdio.waiting = null;
      if (waiting) waiting();
    },

    errno: function(error) {
      return ERRNO_CODES[error.code] || {{{ cDefine('EIO') }}};
    },

    // A node process's read or write that may meet a non-blocking
    // descriptor with nothing to give or take yet: wait briefly, again.
    retried: function(operation) {
      for (;;) {
        try {
          return operation();
        } catch (error) {
          if (error.code !== 'EAGAIN') throw error;
          Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10);
        }
      }
    },

    // Reads at most size bytes of standard input; calls done(errno, bytes)
    // at once, or, in a worker with nothing typed, once the page posts.
    read: function(size, done) {
      if (ENVIRONMENT_IS_NODE) {
        var buffer = Buffer.alloc(size);
        try {
          var count = stdio.retried(function() { return require('fs').readSync(0, buffer, 0, size, null); });
          done(0, buffer.subarray(0, count));
        } catch (error) {
          done(stdio.errno(error), null);
        }
        return;
      }
      if (stdio.typed.length === 0 && !stdio.ended) {
        stdio.waiting = function() { stdio.read(size, done); };
        postMessage({waiting: true, received: stdio.received});
        return;
      }
      var bytes = new Uint8Array(0);
      if (stdio.typed.length > 0) {
        bytes = stdio.typed[0].subarray(0, size);
        stdio.typed[0] = stdio.typed[0].subarray(bytes.length);
        if (stdio.typed[0].length === 0) stdio.typed.shift();
      }
      done(0, bytes);
    },

    // Writes all of bytes to fd 1 or 2; returns 0 or an errno.
    write: function(fd, bytes) {
      if (!ENVIRONMENT_IS_NODE) {
        postMessage({output: bytes.slice(), fd: fd});
        return 0;
      }
      try {
        for (var done = 0; done < bytes.length;) {
          done += stdio.retried(function() { return require('fs').writeSync(fd, bytes, done); });
        }
        return 0;
      } catch (error) {
        return stdio.errno(error);
      }
    },

    // The page learns where the program stands when that changes.
    at: null,
    mark: function() {
      if (ENVIRONMENT_IS_NODE || !Module['functions']) return;
      var stack = new Error().stack || '';
      var frame = /wasm-function\[(\d+)\]/g;
      var name = null;
      for (var found; name === null && (found = frame.exec(stack));) {
        name = Module['functions'][found[1]] || null;
      }
      if (name !== stdio.at) {
        stdio.at = name;
        postMessage({at: name});
      }
    },
  },

  // The second time() last answered with, and how long it rests.
  $clock: {
    second: null,
    rest: 4,
    read: function() {
      return (Date.now() / 1000) | 0;
    },
  },

  fd_read__deps: ['$stdio', '$Asyncify'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    return Asyncify.handleSleep(function(wakeUp) {
      var size = 0;
      for (var i = 0; i < iovcnt; i++) size += HEAPU32[(iov + 8 * i + 4) >> 2];
      if (fd !== 0) return wakeUp({{{ cDefine('EBADF') }}});
      stdio.mark();
      stdio.read(size, function(errno, bytes) {
        var copied = 0;
        for (var i = 0; bytes && i < iovcnt && copied < bytes.length; i++) {
          var part = bytes.subarray(copied, copied + HEAPU32[(iov + 8 * i + 4) >> 2]);
          HEAPU8.set(part, HEAPU32[(iov + 8 * i) >> 2]);
          copied += part.length;
        }
        HEAPU32[pnum >> 2] = copied;
        wakeUp(errno);
      });
    });
  },

  // Written at once: the program flushes what it writes itself, and
  // there is no file system behind the streams to hold anything back.  So
  // emscripten's flush of its own print buffer at exit, which its fd_write
  // would add, is not wanted (nor there).
  fd_write__deps: ['$stdio'],
  fd_write__postset: '',
  fd_write: function(fd, iov, iovcnt, pnum) {
    if (fd !== 1 && fd !== 2) return {{{ cDefine('EBADF') }}};
    var parts = [];
    var size = 0;
    for (var i = 0; i < iovcnt; i++) {
      var start = HEAPU32[(iov + 8 * i) >> 2];
      var length = HEAPU32[(iov + 8 * i + 4) >> 2];
      parts.push(HEAPU8.subarray(start, start + length));
      size += length;
    }
    var bytes = new Uint8Array(size);
    for (var i = 0, at = 0; i < parts.length; at += parts[i].length, i++) bytes.set(parts[i], at);
    var errno = stdio.write(fd, bytes);
    HEAPU32[pnum >> 2] = errno ? 0 : size;
    return errno;
  },

  time__deps: ['$stdio', '$clock', '$Asyncify'],
  time: function(ptr) {
    return Asyncify.handleSleep(function(wakeUp) {
      function answer(second) {
        clock.second = second;
        if (ptr) HEAP32[ptr >> 2] = second;
        wakeUp(second);
      }
      stdio.mark();
      var second = clock.read();
      if (ENVIRONMENT_IS_NODE || second !== clock.second) {
        answer(second);
      } else {
        setTimeout(function() { answer(clock.read()); }, clock.rest);
      }
    });
  },
});
