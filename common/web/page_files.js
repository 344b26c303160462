// The files the program hands to the page (page_files.cpp), by name:
// FS.readFile(name) gives a file's bytes as a Uint8Array and throws for a
// name the program has not written.
Module['FS'] = {
  files: {},
  readFile: function (name) {
    var bytes = this.files[name];
    if (!bytes) throw new Error(name + ': no such file');
    return bytes;
  },
};
