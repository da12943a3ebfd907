// What the thumbnail column and the picture page share. data.js gives the pictures and the
// colours; theme.js the snippets. Paths in data.js are URL-encoded already; every value put
// into the page is escaped for HTML here.

var lvxSlideInterval = 3000;
var lvxLinesPerPicture = 6;

function lvxHtml(text) {
    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
        .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

// The snippet with its %s marks replaced by the values, in order (escaped for HTML).
function lvxFormat(snippet, values) {
    var i = 0;
    return snippet.replace(/%s/g, function () {
        return i < values.length ? lvxHtml(values[i++]) : '';
    });
}

// The query "index,playing" of the picture page: the picture shown and whether the show runs.
function lvxQuery() {
    var parts = window.location.search.replace(/^\?/, '').split(',');
    var index = parseInt(parts[0], 10);
    if (isNaN(index) || index < 0 || index >= imageDB.length)
        index = 0;
    return { index: index, playing: parts.length > 1 && parts[1] === '1' };
}

function lvxPageUrl(index, playing) {
    return themeThumbLink.replace('%s', String(index)).replace('%s', playing ? '1' : '0');
}

function lvxColours() {
    var body = document.body;
    body.style.backgroundColor = BGCOLOR;
    body.style.color = TEXT;
    body.link = LINK;
    body.vLink = VLINK;
    body.aLink = ALINK;
}

function lvxMetadataLines(table, index, style) {
    var html = '';
    for (var line = 0; line < lvxLinesPerPicture; ++line) {
        var text = table[index * lvxLinesPerPicture + line];
        html += '<div class="meta" style="' + lvxHtml(style) + '">' + lvxHtml(text === undefined ? '' : text) + '</div>';
    }
    return html;
}

function lvxThumbsPage() {
    lvxColours();
    document.body.style.cssText += ';' + pageFontFamily + pageFontSize;
    var html = lvxFormat(themeTitleBar, [title, subTitle]);
    var count = parseInt(rows, 10) || 0;
    var across = parseInt(columns, 10) || 1;
    html += '<table class="thumbs">';
    for (var row = 0; row * across < count; ++row) {
        html += '<tr>';
        for (var column = 0; column < across; ++column) {
            var index = row * across + column;
            if (index >= count || index >= thumbDB.length) {
                html += '<td></td>';
                continue;
            }
            html += '<td><a href="' + lvxHtml(lvxPageUrl(index, false)) + '" target="Right Frame">' +
                '<img src="' + lvxHtml(thumbDB[index]) + '" alt=""></a>' +
                lvxMetadataLines(thumbMetadataDB, index, thumbFontFamily + thumbFontSize + thumbFontColor) + '</td>';
        }
        html += '</tr>';
    }
    html += '</table>';
    document.getElementById('content').innerHTML = html;
}

var lvxTimer = null;

function lvxPicturePage() {
    lvxColours();
    document.body.style.cssText += ';' + pageFontFamily + pageFontSize;
    var query = lvxQuery();
    var count = imageDB.length;
    var html = lvxFormat(themeTitleBar, [title, subTitle]);
    html += '<div class="links">' + lvxFormat(themeHomeLink, [URL]);
    if (count > 0) {
        var previous = (query.index + count - 1) % count;
        var next = (query.index + 1) % count;
        html += lvxFormat(themePreviousButton, [lvxPageUrl(previous, false)]);
        html += query.playing ? lvxFormat(themeStopButton, [lvxPageUrl(query.index, false)])
                              : lvxFormat(themePlayButton, [lvxPageUrl(query.index, true)]);
        html += lvxFormat(themeNextButton, [lvxPageUrl(next, false)]);
    }
    html += '</div>';
    if (count > 0) {
        html += '<div class="picture"><img id="picture" src="' + lvxHtml(imageDB[query.index]) + '" alt=""></div>';
        html += lvxMetadataLines(imageMetadataDB, query.index, imageFontFamily + imageFontSize + imageFontColor);
    }
    document.getElementById('content').innerHTML = html;
    if (count > 0 && query.playing)
        lvxTimer = window.setInterval(function () { lvxShowNext(query.index, count); }, lvxSlideInterval);
}

// The show moves on by loading the page of the next picture (the first after the last).
function lvxShowNext(index, count) {
    window.location.href = lvxPageUrl((index + 1) % count, true);
}
