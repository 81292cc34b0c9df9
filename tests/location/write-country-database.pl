#!/usr/bin/perl
# Writes the country database the tests look addresses up in, in the MaxMind DB format (the
# format of GeoLite2-Country.mmdb), with MaxMind's own writer. The build runs it; the tests read
# its output. IPv4 and IPv6 ranges, countries the program has flags for, a code its table lacks
# (XK), and records without a country.
use strict;
use warnings;
use MaxMind::DB::Writer::Tree;

my $path = shift or die "usage: $0 output.mmdb\n";
my %types = (
    country   => 'map',
    continent => 'map',
    iso_code  => 'utf8_string',
    code      => 'utf8_string',
);
my $tree = MaxMind::DB::Writer::Tree->new(
    ip_version               => 6,
    record_size              => 24,
    database_type            => 'GeoLite2-Country',
    languages                => ['en'],
    description              => { en => 'Quorvane test countries' },
    map_key_type_callback    => sub { $types{ $_[0] } },
    # Documentation and shared ranges stand in for players' addresses here.
    remove_reserved_networks => 0,
    # IPv4 addresses written as IPv4-mapped IPv6 find the same records.
    alias_ipv6_to_ipv4       => 1,
);
my @countries = (
    [ '2.125.160.0/24',  'GB' ],
    [ '89.160.20.0/24',  'SE' ],
    [ '216.160.83.0/24', 'US' ],
    [ '67.43.156.0/24',  'BT' ],
    [ '198.51.100.0/24', 'AQ' ],
    [ '203.0.113.0/24',  'MN' ],
    [ '192.0.2.0/24',    'XK' ],
    [ '2001:218::/32',   'JP' ],
    [ '2a02:d180::/29',  'DE' ],
);
for my $row (@countries) {
    $tree->insert_network($row->[0], { country => { iso_code => $row->[1] } });
}
# Known networks whose country is not: a continent alone.
$tree->insert_network('100.64.0.0/10',  { continent => { code => 'AN' } });
$tree->insert_network('2a02:d500::/29', { continent => { code => 'EU' } });
open my $out, '>:raw', "$path.part" or die "$path.part: $!\n";
$tree->write_tree($out);
close $out or die "$path.part: $!\n";
rename "$path.part", $path or die "$path: $!\n";
