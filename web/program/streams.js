// The program's standard streams, as a console gives them (an emscripten
// JavaScript library).
//
// Under node they are the process's own, read and written directly: each
// prompt is out before the read waits, and a lost output fails the write
// with its own errno.  In a Web Worker the page is the console: it posts
// what is typed and the end of input (Messages, messages.js), and receives
// what the program writes.  Both wait in one queue in the order they were
// typed, so that an end of input comes before what is typed after it, as
// on a console.  A read with nothing typed yet suspends the program
// (asyncify) until the page posts more, so keys typed while the program is
// busy are kept for the next read; the page is told, with how many
// messages of input have come, so that it shows that the program asks only
// when no more input is on its way.

mergeInto(LibraryManager.library, {
  $stdio__deps: ['$ERRNO_CODES', '$position'],
  $stdio: {
    // What the page posted and no read has taken yet: bytes, or null for
    // an end of input.
    typed: [],
    received: 0, // how many messages of input the page has posted
    waiting: null, // a suspended read, to be resumed when input comes
    operations: 0, // the program's reads and writes so far

    receive: function(message) {
      stdio.received++;
      if (message.type === Messages.END) {
        stdio.typed.push(null);
      } else if (message.type === Messages.INPUT) {
        // (No bytes would read as an end of input.)
        var bytes = new Uint8Array(message.bytes);
        if (bytes.length > 0) stdio.typed.push(bytes);
      } else {
        throw new Error('a message the program does not know: ' + message.type);
      }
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
    // at once, or, in a worker with nothing typed, once the page posts.  An
    // end of input gives one read of no bytes, as a console's does.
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
      if (stdio.typed.length === 0) {
        stdio.waiting = function() { stdio.read(size, done); };
        // Where it waits, and the steps that led there, before it says it
        // waits: a page that sees it waiting has all of them.
        position.send();
        postMessage(Messages.waiting(stdio.received));
        return;
      }
      var first = stdio.typed[0];
      if (first === null) {
        stdio.typed.shift();
        done(0, new Uint8Array(0));
        return;
      }
      var bytes = first.subarray(0, size);
      stdio.typed[0] = first.subarray(bytes.length);
      if (stdio.typed[0].length === 0) stdio.typed.shift();
      done(0, bytes);
    },

    // Writes all of bytes to fd 1 or 2; returns 0 or an errno.
    write: function(fd, bytes) {
      if (!ENVIRONMENT_IS_NODE) {
        postMessage(Messages.output(bytes.slice(), fd));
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
  },

  fd_read__deps: ['$stdio', '$position', '$Asyncify'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    return Asyncify.handleSleep(function(wakeUp) {
      var size = 0;
      for (var i = 0; i < iovcnt; i++) size += HEAPU32[(iov + 8 * i + 4) >> 2];
      if (fd !== 0) return wakeUp({{{ cDefine('EBADF') }}});
      stdio.operations++;
      position.mark(false);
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
  fd_write__deps: ['$stdio', '$position'],
  fd_write__postset: '',
  fd_write: function(fd, iov, iovcnt, pnum) {
    if (fd !== 1 && fd !== 2) return {{{ cDefine('EBADF') }}};
    stdio.operations++;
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
    if (!errno && fd === 1) position.written += size;
    HEAPU32[pnum >> 2] = errno ? 0 : size;
    return errno;
  },
});
